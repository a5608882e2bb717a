// The layout "TFORM1": every control under its name, with its bounds, texts, fonts,
// colours, initial state, tab order and event bindings.
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>
#include <QValidator>

#include "Maindlg.h"
#include "platform/Fonts.h"

using kivo::platform::LayoutFont;
using namespace kivo;

namespace {

// The shared control font; each call builds a new QFont with LayoutFont's size argument of 11.
const QFont Tahoma8() { return LayoutFont("Tahoma", 11); }

template <class W, class... A>
W* Place(QWidget* parent, const char* name, int l, int t, int w, int h, A&&... args) {
  // The parent comes first and the extra arguments follow it: Place<TSpeedButton>(p, ..., flat,
  // toggle) builds new TSpeedButton(p, flat, toggle). The parent owns the control.
  W* control = new W(parent, std::forward<A>(args)...);
  control->setObjectName(name);
  control->setGeometry(l, t, w, h);
  return control;
}

// A label sized to its text (its width and height follow the caption); its Alt+letter only
// moves the focus to `focus`.
QLabel* AutoLabel(QWidget* parent, const char* name, int l, int t, const QString& text, QWidget* focus) {
  auto* label = new TFocusLabel(text, parent);
  label->setObjectName(name);
  label->setFont(Tahoma8());
  if (focus) label->setBuddy(focus);
  // The label is sized to its caption first and then placed, so l and t fix its top-left corner,
  // not its size.
  label->adjustSize();
  label->move(l, t);
  return label;
}

TSpeedButton* Button(QWidget* parent, const char* name, QRect r, const QString& hint, TGlyph glyph,
                     bool flat = true, bool toggle = false) {
  // Buttons are flat and not toggles unless told otherwise; btnInfo and btnLog are the toggles.
  auto* b = Place<TSpeedButton>(parent, name, r.x(), r.y(), r.width(), r.height(), flat, toggle);
  SetHint(b, hint);
  b->setIcon(GlyphIcon(glyph));
  return b;
}

QFrame* Panel(QWidget* parent, const char* name, QRect r) {
  auto* p = Place<QFrame>(parent, name, r.x(), r.y(), r.width(), r.height());
  p->setFrameShape(QFrame::NoFrame);
  // No fill, so the window's parchment shows through the panel.
  p->setAutoFillBackground(false);
  return p;
}

// At most four typed characters; a text set by the program is not cut.
class TMaxLength : public QValidator {
 public:
  TMaxLength(QObject* parent, int n) : QValidator(parent), N(n) {}
  // Only the length is checked, so any four characters pass. Letters in the page size become 0
  // through toInt, and a fifth typed character is refused.
  State validate(QString& input, int&) const override { return input.size() <= N ? Acceptable : Invalid; }
  int N;
};

TComboBox* Combo(QWidget* parent, const char* name, QRect r, bool sorted, const QStringList& items = {}) {
  auto* c = Place<TComboBox>(parent, name, r.x(), r.y(), r.width(), r.height(), sorted);
  c->setFont(Tahoma8());
  // Items are added as Latin-1 bytes in the given order; a sorted box may reorder them.
  for (const QString& item : items) c->AddItem(item.toLatin1());
  return c;
}

QCheckBox* Check(QWidget* parent, const char* name, QRect r, const QString& text) {
  auto* c = Place<QCheckBox>(parent, name, r.x(), r.y(), r.width(), r.height());
  c->setText(text);
  c->setFont(Tahoma8());
  return c;
}

}  // namespace

void TForm1::CreateLayout() {
  setObjectName("Form1");
  setWindowTitle("The Kivo");
  // Frameless, so the window's own close and minimize are SpeedButton1 and SpeedButton2 on the
  // band.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
  setFont(LayoutFont("MS Sans Serif", 11));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kParchment);
  pal.setColor(QPalette::Button, kParchment);
  pal.setColor(QPalette::WindowText, Qt::black);
  pal.setColor(QPalette::Base, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);
  // The window cannot be resized; every geometry below is absolute within 370 by 376.
  setFixedSize(370, 376);

  // Created first so that every later sibling is drawn above it.
  Image1 = Place<TFaceImage>(this, "Image1", 0, 0, 370, 369);

  lblName = Place<TClickLabel>(this, "lblName", 40, 100, 290, 49);
  lblName->setTextFormat(Qt::PlainText);
  lblName->SetBytes("Kivo");
  lblName->setAlignment(Qt::AlignCenter);
  lblName->setFont(LayoutFont("Times New Roman", 32, false, true));
  // Hidden until a name is shown; lblNameDblClick copies nothing while it is hidden.
  lblName->hide();

  btnInfo = Button(this, "btnInfo", {6, 109, 23, 23}, "No info", TGlyph::Info, true, true);
  btnInfo->hide();
  btnHelp = Button(this, "btnHelp", {6, 40, 15, 15}, "Help", TGlyph::Help, false);
  btnNext = Button(this, "btnNext", {341, 132, 23, 23}, "Generate next", TGlyph::Next);
  btnStorePage = Button(this, "btnStorePage", {341, 109, 23, 23}, "Generate page", TGlyph::StorePage);
  for (TSpeedButton* b : {btnNext, btnStorePage}) {
    // Both generate buttons start disabled and hidden; btnNextClick and btnStorePageClick also
    // return early until the chapter is loaded.
    b->setEnabled(false);
    b->hide();
  }
  SpeedButton1 = Button(this, "SpeedButton1", {350, 40, 15, 15}, "Close", TGlyph::Close, false);
  SpeedButton2 = Button(this, "SpeedButton2", {335, 40, 15, 15}, "Minimize", TGlyph::Minimize, false);
  for (TSpeedButton* b : {btnHelp, SpeedButton1, SpeedButton2}) {
    b->SetOnBand(true);
    b->setIconSize(QSize(11, 11));
  }

  // White text for the labels on the band, whose other colours come from the window.
  QPalette band = palette();
  band.setColor(QPalette::WindowText, Qt::white);
  lblAppTitle = Place<QLabel>(this, "lblAppTitle", 28, 40, 47, 13);
  lblAppTitle->setFont(LayoutFont("Tahoma", 11, true));
  lblAppTitle->setPalette(band);
  lblAppTitle->setText("Kivo 3.4");
  lblAppTitle->adjustSize();
  lblStatus = Place<QLabel>(this, "lblStatus", 278, 40, 53, 13);
  lblStatus->setFont(Tahoma8());
  lblStatus->setTextFormat(Qt::PlainText);
  lblStatus->setPalette(band);
  SetStatusCaption("No chapter");

  btnOptions = Button(this, "btnOptions", {6, 132, 23, 23}, "Expand", TGlyph::ArrowDown);
  btnOptions->hide();
  btnLog = Button(this, "btnLog", {6, 86, 23, 23}, "Log", TGlyph::Log, true, true);
  btnLog->hide();

  stxLargeArea = Place<QWidget>(this, "stxLargeArea", 364, 184, 4, 146);
  stxSmallArea = Place<QWidget>(this, "stxSmallArea", 2, 88, 4, 72);
  stxLargeArea->hide();
  stxSmallArea->hide();

  pnlInfo = Panel(this, "pnlInfo", {40, 97, 297, 47});
  // Each info line is a full-width plain-text label in pnlInfo, so its text is never read as rich
  // text.
  const auto info = [&](const char* name, int top, const char* text, bool bold) {
    QLabel* l = Place<QLabel>(pnlInfo, name, 0, top, 292, 13);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setFont(LayoutFont("Tahoma", 11, bold));
    return l;
  };
  lblInfo1 = info("lblInfo1", 0, "Info 1", true);
  lblInfo2 = info("lblInfo2", 14, "Info 2", true);
  lblInfo3 = info("lblInfo3", 32, "Info 3", false);

  pnlHistory = Panel(this, "pnlHistory", {4, 162, 362, 166});

  cmbBook = Combo(this, "cmbBook", {8, 61, 130, 21}, true);
  cmbChapter = Combo(this, "cmbChapter", {232, 61, 130, 21}, true);
  SetHint(cmbBook, "Book");
  SetHint(cmbChapter, "Chapter");
  for (TComboBox* c : {cmbBook, cmbChapter}) {
    c->DropBelow();  // their drop-down length is set at each drop-down
    c->SetItemHeight(13);
    c->setEnabled(false);
    c->hide();
  }
  // The chapter list shows up to 16 entries at once.
  cmbChapter->setMaxVisibleItems(16);

  pnlGaugeHolder = Place<QFrame>(this, "pnlGaugeHolder", 34, 138, 302, 10);
  pnlGaugeHolder->setFrameStyle(QFrame::Box | QFrame::Plain);
  pnlGaugeHolder->setLineWidth(1);
  pnlGaugeHolder->hide();
  // It sits at 1,1 and is 300 by 8 inside the 302 by 10 holder, so the 1-pixel box border stays
  // visible on every side: 1 + 300 + 1 = 302 and 1 + 8 + 1 = 10.
  ggeProgress = Place<TGauge>(pnlGaugeHolder, "ggeProgress", 1, 1, 300, 8);

  // dlgSave is made when a save needs it (TSaveDialogBox).

  imlOptions.Size = QSize(16, 16);
  // Index 0 is the down arrow and index 1 the up arrow; btnOptions starts with the down arrow and
  // the hint "Expand".
  imlOptions.Images = {GlyphIcon(TGlyph::ArrowDown), GlyphIcon(TGlyph::ArrowUp)};

  // The options area.
  QWidget* h = pnlHistory;
  btnSave = Button(h, "btnSave", {2, 8, 23, 23}, "Save selected", TGlyph::Save);
  btnCopy = Button(h, "btnCopy", {2, 32, 23, 23}, "Copy selected", TGlyph::Copy);
  btnClear = Button(h, "btnClear", {2, 56, 23, 23}, "Clear history", TGlyph::Clear);
  btnSelectAll = Button(h, "btnSelectAll", {2, 88, 23, 23}, "Select all", TGlyph::SelectAll);
  btnInvertSelection = Button(h, "btnInvertSelection", {2, 112, 23, 23}, "Invert selection", TGlyph::InvertSelection);
  btnDeselectAll = Button(h, "btnDeselectAll", {2, 136, 23, 23}, "Deselect all", TGlyph::DeselectAll);
  // They stay disabled until the list has entries: btnNextClick and btnStorePageClick enable the
  // last four, and save and copy follow CheckedCount.
  for (TSpeedButton* b : {btnSave, btnCopy, btnClear, btnSelectAll, btnInvertSelection, btnDeselectAll})
    b->setEnabled(false);

  lbxHistory = Place<TCheckListBox>(h, "lbxHistory", 28, 8, 122, 152);
  lbxHistory->setFont(Tahoma8());
  lbxHistory->setEnabled(false);

  ebxPageSize = Place<QLineEdit>(h, "ebxPageSize", 160, 24, 40, 21);
  // The validator is owned by the field itself.
  ebxPageSize->setValidator(new TMaxLength(ebxPageSize, 4));
  ebxPageSize->setText("50");
  ebxPageSize->setFont(Tahoma8());
  lblPageSize = AutoLabel(h, "lblPageSize", 160, 8, "List &size", ebxPageSize);

  // Not sorted, so the entries keep this order.
  cmbSystem = Combo(h, "cmbSystem", {206, 24, 97, 21}, false,
                    {"None", "Generic", "2nd Ed. AD&D", "Lejendary Adv.", "Runequest", "WH Fantasy"});
  lblSystem = AutoLabel(h, "lblSystem", 206, 8, "&RPG stats", cmbSystem);
  cmbDesc = Combo(h, "cmbDesc", {308, 24, 50, 21}, false, {"None", "1", "2", "3", "4", "5", "6", "7", "8"});
  lblDesc = AutoLabel(h, "lblDesc", 308, 8, "&Lines", cmbDesc);

  pnlGenOpts = Place<QFrame>(h, "pnlGenOpts", 160, 56, 198, 105);
  pnlGenOpts->setFrameStyle(QFrame::Box | QFrame::Sunken);
  QWidget* g = pnlGenOpts;
  // "&Initial letter" names no focus control: its letter is underlined and moves nothing.
  Label1 = AutoLabel(g, "Label1", 12, 12, "<u>I</u>nitial letter", nullptr);
  // No items are added here; the three texts given to FitTexts below only size the box, and an
  // empty choice gives GenerateName the letter '*'.
  cmbInitLetter = Combo(g, "cmbInitLetter", {76, 7, 50, 23}, true);
  cmbInitLetter->setFont(LayoutFont("Courier New", 12));
  cmbInitLetter->SetItemHeight(15);
  cbxStatistical = Check(g, "cbxStatistical", {12, 40, 70, 17}, "Statistical");
  cbxStructural = Check(g, "cbxStructural", {12, 56, 70, 17}, "Structural");
  cbxPrefix = Check(g, "cbxPrefix", {90, 40, 64, 17}, "Prefixes");
  cbxSuffix = Check(g, "cbxSuffix", {90, 56, 64, 17}, "Suffixes");
  // Pointers to the members let one loop create rbtFit0 to rbtFit3, stacked at tops 30, 46, 62 and
  // 78.
  QRadioButton** fits[] = {&rbtFit0, &rbtFit1, &rbtFit2, &rbtFit3};
  for (int i = 0; i < 4; ++i) {
    const QByteArray name = "rbtFit" + QByteArray::number(i);
    *fits[i] = Place<QRadioButton>(g, name.constData(), 160, 30 + 16 * i, 32, 17);
    (*fits[i])->setText(QString::number(i));
    (*fits[i])->setFont(Tahoma8());
  }
  // Level 0 is the default. The four buttons share pnlGenOpts, so Qt keeps only one of them
  // checked.
  rbtFit0->setChecked(true);
  TabToCheckedButton({rbtFit0, rbtFit1, rbtFit2, rbtFit3});
  // Alt+F moves the focus to rbtFit0.
  Label2 = AutoLabel(g, "Label2", 158, 12, "&Fit lvl", rbtFit0);
  cbxAutoOptions = Check(g, "cbxAutoOptions", {12, 78, 113, 17}, "Automatic options");
  cbxAutoOptions->setChecked(true);
  // Every entry of the fixed-size controls readable in the substitute fonts.
  for (TComboBox* c : {cmbSystem, cmbDesc}) {
    QStringList items;
    for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
    // Each entry already in the box is measured, so the box suits the longest one.
    FitTexts(c, items);
  }
  FitTexts(cmbInitLetter, {"*", "M", "W"});
  // The texts of every check box and radio button in the options frame are measured as well.
  for (QAbstractButton* b : pnlGenOpts->findChildren<QAbstractButton*>()) FitTexts(b, {b->text()});

  // Tab order: the book and chapter lists, then the options area.
  QWidget* order[] = {cmbBook, cmbChapter, lbxHistory, ebxPageSize, cmbSystem, cmbDesc, cmbInitLetter,
                      cbxStatistical, cbxStructural, cbxPrefix, cbxSuffix, rbtFit0, rbtFit1, rbtFit2,
                      rbtFit3, cbxAutoOptions};
  // Each adjacent pair is linked once, so 16 controls take 15 calls.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // Event bindings.
  connect(lblName, &TClickLabel::DoubleClicked, this, [this] { lblNameDblClick(lblName); });
  connect(btnInfo, &QToolButton::clicked, this, [this] { btnInfoClick(btnInfo); });
  connect(btnHelp, &QToolButton::clicked, this, [this] { btnHelpClick(btnHelp); });
  connect(btnNext, &QToolButton::clicked, this, [this] { btnNextClick(btnNext); });
  connect(btnStorePage, &QToolButton::clicked, this, [this] { btnStorePageClick(btnStorePage); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(SpeedButton1); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(SpeedButton2); });
  connect(btnOptions, &QToolButton::clicked, this, [this] { btnOptionsClick(btnOptions); });
  connect(btnLog, &QToolButton::clicked, this, [this] { btnLogClick(btnLog); });
  // activated fires only when the user chooses an entry, not when the program changes the current
  // index.
  connect(cmbBook, &QComboBox::activated, this, [this] { cmbBookChange(cmbBook); });
  connect(cmbChapter, &QComboBox::activated, this, [this] { cmbChapterChange(cmbChapter); });
  // Both lists share one drop-down handler, which tells them apart by the sender passed in.
  connect(cmbBook, &TComboBox::DropDown, this, [this] { cmbChapterDropDown(cmbBook); });
  connect(cmbChapter, &TComboBox::DropDown, this, [this] { cmbChapterDropDown(cmbChapter); });
  connect(btnSave, &QToolButton::clicked, this, [this] { mniSaveClick(btnSave); });
  connect(btnCopy, &QToolButton::clicked, this, [this] { mniCopyClick(btnCopy); });
  connect(btnClear, &QToolButton::clicked, this, [this] { mniClearClick(btnClear); });
  connect(btnSelectAll, &QToolButton::clicked, this, [this] { mniSelectAllClick(btnSelectAll); });
  connect(btnInvertSelection, &QToolButton::clicked, this, [this] { mniInvertSelectionClick(btnInvertSelection); });
  connect(btnDeselectAll, &QToolButton::clicked, this, [this] { mniDeselectAllClick(btnDeselectAll); });
  // The check list: a user's check change, the current entry, a double click. Programmatic
  // check changes must block the list's signals, since they keep CheckedCount themselves.
  connect(lbxHistory, &QListWidget::itemChanged, this, [this] { lbxHistoryClickCheck(lbxHistory); });
  connect(lbxHistory, &QListWidget::currentRowChanged, this, [this] { lbxHistoryClick(lbxHistory); });
  // A double click copies the checked names if any are checked, otherwise the current one.
  connect(lbxHistory, &QListWidget::itemDoubleClicked, this, [this] { mniCopyClick(lbxHistory); });
  // OnExit of the page-size field, the hint tracking and the frame's hooks: FormWndProc.
  ebxPageSize->installEventFilter(this);
  // Installed last, when every control the key preview refers to already exists.
  InstallKeyHandlers();

  // Every control reports pointer moves, so that hints follow the pointer.
  setMouseTracking(true);
  // findChildren searches all levels, so the controls inside pnlHistory and pnlGenOpts are tracked
  // too; widgets made after this call are not.
  for (QWidget* w : findChildren<QWidget*>()) w->setMouseTracking(true);
}
