/*
 * Helpers and small control classes for the window. FitTexts measures the room a control leaves
 * for text and narrows its font until every given text fits. TCheckedTabStop keeps a button
 * group's one Tab stop on its checked button. The combo box and check list keep each item's raw
 * bytes under kRawBytesRole beside the converted text, so callers get back the bytes they put in.
 * TSpeedButton and TGauge paint themselves, the gauge limiting how often it repaints at once.
 */
#include "Controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

#include "platform/AnsiText.h"

namespace kivo {

// The width a control leaves for its text: combo boxes measure their edit field; other controls
// measure the radio-button contents area when they are radio buttons, otherwise the check-box
// contents area, with their own text.
int TextRoom(const QWidget* control) {
  QStyle* style = control->style();
  if (qobject_cast<const QComboBox*>(control)) {
    QStyleOptionComboBox option;
    option.initFrom(control);
    // The style draws the text one pixel in from each side of the field.
    return style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, control).width() - 2;
  }
  QStyleOptionButton option;
  option.initFrom(control);
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) option.text = button->text();
  const auto element = qobject_cast<const QRadioButton*>(control) ? QStyle::SE_RadioButtonContents
                                                                    : QStyle::SE_CheckBoxContents;
  return style->subElementRect(element, &option, control).width();
}

void FitTexts(QWidget* control, const QStringList& texts) {
  const int room = TextRoom(control);
  QFont font = control->font();
  // Narrows the stretch from 100 to 70 in steps of 5 and keeps the first at which every text fits;
  // when none fits 70 stays, and with no texts 100 stays.
  for (int stretch = 100; stretch >= 70; stretch -= 5) {
    font.setStretch(stretch);
    const QFontMetrics metrics(font);
    if (std::all_of(texts.begin(), texts.end(), [&](const QString& t) { return metrics.horizontalAdvance(t) <= room; }))
      break;
  }
  control->setFont(font);
}

namespace {
// Keeps the group's one Tab stop on its checked button: after each check change, and each
// time the focus leaves a button of the group (a button takes the Tab stop when it gets the
// focus, checked or not, e.g. through its label's Alt+letter).
class TCheckedTabStop final : public QObject {
 public:
  // Parented to the group's first button by TabToCheckedButton, so it is deleted with that button.
  TCheckedTabStop(QObject* parent, std::vector<QAbstractButton*> group) : QObject(parent), Group(std::move(group)) {
    for (QAbstractButton* b : Group) {
      b->installEventFilter(this);
      connect(b, &QAbstractButton::toggled, this, [this] { Place(); });
    }
    Place();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // (A button that loses the focus while it is destroyed is no button any more.)
    if (event->type() == QEvent::FocusOut && qobject_cast<QAbstractButton*>(watched)) Place();
    // Never consumes the event: the button still gets its focus-out.
    return false;
  }

 private:
  void Place() {
    const bool anyChecked = std::any_of(Group.begin(), Group.end(), [](QAbstractButton* b) { return b->isChecked(); });
    for (QAbstractButton* b : Group) {
      // Only checked buttons take Tab focus; with none checked the first one does, so the group
      // stays reachable, and every other button keeps click focus.
      const bool stop = anyChecked ? b->isChecked() : b == Group.front();
      b->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
  }

  std::vector<QAbstractButton*> Group;
};
}  // namespace

void TabToCheckedButton(const std::vector<QAbstractButton*>& group) {
  // The Qt parent owns the new object; an empty group gets none.
  if (!group.empty()) new TCheckedTabStop(group.front(), group);
}

// A dynamic property, so any widget can carry a hint; HintOf gives an empty string when none was
// set.
void SetHint(QWidget* control, const QString& hint) { control->setProperty("kivoHint", hint); }
QString HintOf(const QWidget* control) { return control->property("kivoHint").toString(); }

bool TFocusLabel::event(QEvent* event) {
  // The label's one shortcut is its mnemonic; it fires only while the label is visible.
  QWidget* focus = buddy();
  if (event->type() != QEvent::Shortcut || !focus) return QLabel::event(event);
  // The shortcut is consumed even when the buddy takes no focus, so no other handler sees it.
  if (focus->focusPolicy() != Qt::NoFocus) focus->setFocus(Qt::ShortcutFocusReason);
  return true;
}

TSpeedButton::TSpeedButton(QWidget* parent, bool flat, bool toggle) : QToolButton(parent), Flat(flat) {
  // Speed buttons never take the focus from other controls; hover tracking repaints a flat button
  // as the mouse enters and leaves.
  setFocusPolicy(Qt::NoFocus);
  setCheckable(toggle);
  setAutoRaise(flat);
  setIconSize(QSize(16, 16));
  setAttribute(Qt::WA_Hover);
}

void TSpeedButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QRect r = rect();
  const bool sunken = isDown() || isChecked();
  // A flat button is raised only while hovered and enabled; a normal one whenever it is neither
  // pressed nor checked.
  const bool raised = !sunken && (!Flat || (underMouse() && isEnabled()));
  if (OnBand) {
    p.fillRect(r, sunken ? QColor(24, 18, 8) : QColor(58, 44, 20));
  } else if (sunken) {
    p.fillRect(r.adjusted(1, 1, -1, -1), QColor(226, 204, 164));
  }
  if (sunken || raised) {
    const QColor light = OnBand ? QColor(150, 118, 52) : QColor(255, 248, 232);
    const QColor dark = OnBand ? QColor(0, 0, 0) : QColor(140, 110, 70);
    // A bevel: top and left edges in one colour, bottom and right in the other; sunken swaps the
    // two.
    const QColor top = sunken ? dark : light, bottom = sunken ? light : dark;
    p.setPen(top);
    p.drawLine(r.topLeft(), r.topRight() - QPoint(1, 0));
    p.drawLine(r.topLeft(), r.bottomLeft() - QPoint(0, 1));
    p.setPen(bottom);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  }
  const QSize glyph = iconSize().boundedTo(r.size());
  QRect g(QPoint(0, 0), glyph);
  // On an even width the glyph sits one pixel right and down of the rect's centre: width 22 with a
  // 16-pixel glyph gives a left edge of 4 instead of 3; pressed adds one more pixel.
  g.moveCenter(r.center() + QPoint(1, 1) * (r.width() % 2 == 0 ? 1 : 0));
  if (sunken) g.translate(1, 1);
  icon().paint(&p, g, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

void TClickLabel::SetBytes(const QByteArray& bytes) {
  // Keeps the given bytes beside the converted text shown on the label.
  Raw = bytes;
  setText(platform::FromAnsi(bytes));
}

TComboBox::TComboBox(QWidget* parent, bool sorted) : QComboBox(parent), Sorted(sorted) {
  setEditable(false);
  // The filter on the popup's view catches Alt+Up inside the open list.
  view()->installEventFilter(this);
}

namespace {
bool IsAltUp(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  return key->key() == Qt::Key_Up && key->modifiers().testFlag(Qt::AltModifier);
}
}  // namespace

void TComboBox::keyPressEvent(QKeyEvent* event) {
  // Alt+Up opens the list here, and the filter closes it again with the same keys.
  if (IsAltUp(event))
    showPopup();
  else
    QComboBox::keyPressEvent(event);
}

bool TComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view() && IsAltUp(event)) {
    hidePopup();
    // Consumed, so the view does not also act on the key.
    return true;
  }
  return QComboBox::eventFilter(watched, event);
}

int TComboBox::AddItem(const QByteArray& bytes) {
  const QString text = platform::FromAnsi(bytes);
  int at = count();
  if (Sorted) {
    // Case-insensitive order, ties broken by case, like the list control it replaces.
    int lo = 0, hi = count();
    // Finds the first item that sorts after the new text; equal items stay in insertion order, and
    // "ABC" lands before an existing "abc" because upper case compares lower case-sensitively.
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      const QString other = itemText(mid);
      int c = other.compare(text, Qt::CaseInsensitive);
      if (c == 0) c = other.compare(text, Qt::CaseSensitive);
      if (c <= 0) lo = mid + 1; else hi = mid;
    }
    at = lo;
  }
  const int keep = currentIndex();
  insertItem(at, text, bytes);
  // ItemBytes and TextBytes read the bytes under kRawBytesRole.
  setItemData(at, bytes, kRawBytesRole);
  // Inserting can make an item current; a box that had no current item is put back to none.
  if (keep < 0) setCurrentIndex(-1);
  return at;
}

QByteArray TComboBox::ItemBytes(int index) const { return itemData(index, kRawBytesRole).toByteArray(); }

// Empty when no item is current.
QByteArray TComboBox::TextBytes() const { return currentIndex() < 0 ? QByteArray() : ItemBytes(currentIndex()); }

namespace {
class TItemHeightDelegate : public QStyledItemDelegate {
 public:
  TItemHeightDelegate(QObject* parent, int height) : QStyledItemDelegate(parent), Height(height) {}
  // Every row gets the fixed height; the width stays the base class's hint.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(Height);
    return s;
  }
  int Height;
};
}  // namespace

void TComboBox::SetItemHeight(int height) {
  ItemPixels = height;
  // ItemPixels keeps the height; each new delegate is parented to the box.
  setItemDelegate(new TItemHeightDelegate(this, height));
}

namespace {
class TDropBelowStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    // Zero asks for a list dropped below the field instead of a menu placed over it.
    if (hint == SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};
}  // namespace

void TComboBox::DropBelow() {
  // Wraps a new style of the application's style name; setStyle takes no ownership, so the box
  // becomes its parent and deletes it.
  auto* style = new TDropBelowStyle(QApplication::style()->name());
  style->setParent(this);
  setStyle(style);
}

void TComboBox::showPopup() {
  // Emitted before the base class opens the list, so connected slots run before it is shown.
  emit DropDown();
  QComboBox::showPopup();
}

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent) {
  // Rows are a fixed 13 pixels; uniform sizes let the view skip measuring each row.
  setItemDelegate(new TItemHeightDelegate(this, 13));
  setUniformItemSizes(true);
}

void TCheckListBox::InsertName(int row, const QByteArray& bytes) {
  auto* item = new QListWidgetItem(platform::FromAnsi(bytes));
  item->setData(kRawBytesRole, bytes);
  // Items can be checked and selected but not edited; they start unchecked.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
  insertItem(row, item);
}

QByteArray TCheckListBox::NameBytes(int row) const {
  const QListWidgetItem* it = item(row);
  // A row out of range gives empty bytes here, false from Checked, and nothing from SetChecked.
  return it ? it->data(kRawBytesRole).toByteArray() : QByteArray();
}

bool TCheckListBox::Checked(int row) const {
  const QListWidgetItem* it = item(row);
  return it && it->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int row, bool checked) {
  if (QListWidgetItem* it = item(row)) it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TCheckListBox::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // A left press on another row makes it current first; the base class then handles the press as
  // usual.
  if (event->button() == Qt::LeftButton && index.isValid() && index != currentIndex()) setCurrentIndex(index);
  QListWidget::mousePressEvent(event);
}

TGauge::TGauge(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  // paintEvent fills every pixel, so Qt need not clear the widget first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGauge::SetRange(int minimum, int maximum) { setRange(minimum, maximum); }

void TGauge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  const int span = maximum() - minimum();
  // The filled width is proportional: range 0 to 200, value 50 and width 120 give 50 * 120 / 200 =
  // 30 pixels; the 64-bit product cannot overflow, and an empty range fills nothing.
  const int filled = span <= 0 ? 0 : int(qint64(value() - minimum()) * r.width() / span);
  p.fillRect(r, Qt::white);
  p.fillRect(QRect(r.left(), r.top(), std::max(0, filled), r.height()), QColor(0, 0, 128));
}

void TGauge::SetPosition(int position) {
  const auto filled = [this](int v) {
    const int span = maximum() - minimum();
    return span <= 0 ? 0 : int(qint64(v - minimum()) * width() / span);
  };
  const int before = filled(value());
  setValue(qBound(minimum(), position, maximum()));
  // Nothing to draw while hidden or when the filled width in pixels stays the same.
  if (!isVisible() || filled(value()) == before) return;
  // One clock serves every gauge; LastPaint belongs to each gauge.
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  const qint64 now = clock.elapsed();
  // Paints at once at most every 15 ms and always on reaching the maximum; in between, update
  // schedules a later paint.
  if (now - LastPaint >= 15 || value() == maximum()) {
    LastPaint = now;
    repaint();
  } else {
    update();
  }
}

}  // namespace kivo
