// The controls of the two layouts, mapped onto Qt widgets: speed buttons, combo boxes
// with a drop-down event and sorted items, a label that reports double clicks, the
// check list and the progress gauge. Texts from files keep their raw bytes in
// kRawBytesRole beside the decoded display text.
#pragma once

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QToolButton>
#include <vector>

namespace kivo {

inline constexpr int kRawBytesRole = Qt::UserRole + 1;

// The substitute fonts run wider than those the layout was drawn with: narrows the font of a
// fixed-size combo box, check box or radio button until each of `texts` fits the room its
// style leaves for text.
void FitTexts(QWidget* control, const QStringList& texts);
// That room in pixels.
int TextRoom(const QWidget* control);

// Tab enters a group of radio buttons at its checked button (at its first when none is
// checked), as everywhere on the desktop; the arrow keys move within the group. Qt on its own
// enters it at the button that last had the focus, or at its first.
void TabToCheckedButton(const std::vector<QAbstractButton*>& group);

// Hints never pop up; they are kept on the control and shown in the status line.
void SetHint(QWidget* control, const QString& hint);
QString HintOf(const QWidget* control);

class TSpeedButton : public QToolButton {
  Q_OBJECT
 public:
  TSpeedButton(QWidget* parent, bool flat, bool toggle);
  // Down state of a toggle button.
  bool Down() const { return isChecked(); }
  void SetDown(bool down) { setChecked(down); }
  // Buttons on the black title band are drawn dark.
  void SetOnBand(bool onBand) { OnBand = onBand; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool Flat;
  bool OnBand = false;
};

class TComboBox : public QComboBox {
  Q_OBJECT
 public:
  TComboBox(QWidget* parent, bool sorted);
  // Adds an item (raw bytes, shown decoded) at its sorted place or at the end.
  int AddItem(const QByteArray& bytes);
  QByteArray ItemBytes(int index) const;
  // Bytes of the selected item; empty when nothing is selected.
  QByteArray TextBytes() const;
  void SetItemHeight(int height);
  int ItemHeight() const { return ItemPixels; }
  // The list drops down below the box and shows at most maxVisibleItems() rows, whatever
  // the style would do (Fusion opens a menu over the box as long as the screen).
  void DropBelow();
  void showPopup() override;

 protected:
  // Alt+Up opens and closes the list as Alt+Down does; Qt would choose the entry above.
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  void DropDown();

 private:
  bool Sorted;
  int ItemPixels = 13;
};

class TClickLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
  // Shows a text given as raw bytes and keeps the bytes.
  void SetBytes(const QByteArray& bytes);
  QByteArray Bytes() const { return Raw; }

 signals:
  void DoubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent*) override { emit DoubleClicked(); }

 private:
  QByteArray Raw;
};

// A label whose Alt+letter gives its focus control the focus and nothing more. Qt's own
// label clicks a button it names, which would check a radio button unasked.
class TFocusLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

 protected:
  bool event(QEvent* event) override;
};

// The history check list: one checkable item per name, raw bytes kept with each.
class TCheckListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TCheckListBox(QWidget* parent);
  // Inserts an unchecked name at `row`.
  void InsertName(int row, const QByteArray& bytes);
  QByteArray NameBytes(int row) const;
  bool Checked(int row) const;
  void SetChecked(int row, bool checked);

 protected:
  // A press makes the entry under the pointer current, its check box included, as in the
  // list box this replaces; the check then flips on the release.
  void mousePressEvent(QMouseEvent* event) override;
};

// An image list: same-sized images drawn on demand.
struct TImageList {
  QSize Size{16, 16};
  std::vector<QIcon> Images;
};

// The text-less progress gauge with a navy bar.
class TGauge : public QProgressBar {
  Q_OBJECT
 public:
  explicit TGauge(QWidget* parent);
  int Position() const { return value(); }
  // Sets the position and repaints at once when the bar's drawn length changes (at
  // most once a frame, and always at the end), since no window messages run while
  // the engine or a page works.
  void SetPosition(int position);
  void SetRange(int minimum, int maximum);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  qint64 LastPaint = 0;  // monotonic ms of the last immediate repaint
};

}  // namespace kivo
