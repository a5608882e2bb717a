// Start-up and shut-down of the main window, its frame, the display operations, the
// status line with its hints, the page-size check and the program help.
#include "Maindlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>

#include "KivoChapter.h"
#include "Logview.h"
#include "platform/AnsiText.h"
#include "platform/FindFiles.h"
#include "platform/Help.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Window.h"

using namespace kivo::platform;

TForm1* Form1 = nullptr;

namespace {

constexpr int kWindowWidth = 370;
// The cursor saved when the left button goes down (the emblem spot puts it back).
TCursor SavedCursor = TCursor::Default;

// A decimal integer, optionally signed and surrounded by blanks, that fits 32 bits.
bool ParseInteger(const QString& text, int& value) {
  bool ok = false;
  const qlonglong n = text.trimmed().toLongLong(&ok, 10);
  if (!ok || n < INT32_MIN || n > INT32_MAX) return false;
  value = int(n);
  return true;
}

void SelectIndex(QComboBox* combo, int index) {
  combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

}  // namespace

TForm1::TForm1(QWidget* owner, const QByteArray& programDir) : QWidget(owner) {
  Form1 = this;
  CreateLayout();
  // The hook of the window procedure and the routing of hints to the status line.
  qApp->installEventFilter(this);
  StatusShowsHint = false;

  GaugeOwner = std::make_unique<TGaugeOwner>(*this);
  Chapter = new TKivoChapter(GaugeOwner.get());

  // Outline: the rectangle below y 34 and the two ellipses of the emblem.
  WindowRegion = RectRegion(0, 34, 370, 520);
  WindowRegion = WindowRegion.united(EllipticRegion(164, 2, 202, 45));
  WindowRegion = WindowRegion.united(EllipticRegion(143, 7, 227, 91));
  SetWindowRegion(this, WindowRegion);

  move(ScreenSize().width() - kWindowWidth - 32, 5);

  Registry = new TRegistry;
  Registry->OpenKey("Software\\Kivo", true);
  ReadSettings();

  OptionsExpanded = true;
  btnOptionsClick();
  SetStatusCaption("");
  ShowInfo("", "", "");

  show();
  SetScreenCursor(TCursor::HourGlass);
  ProcessMessages();

  const QByteArray current = programDir.isEmpty() ? QFile::encodeName(QDir::currentPath()) : programDir;
  ProgramDir = current + PathSeparator();  // the root gives two separators, as it always has
  HelpPath = ProgramDir + "kivo.hlp";
  SaveDir = ProgramDir;

  FindUnboundBook();
  ScanBooks();
  if (cmbBook->count() > 0) cmbBook->setEnabled(true);

  AboutLines = {"Kivo 3.4", "Random names for role-playing games", ""};
  ShowAbout();

  for (QWidget* w : std::initializer_list<QWidget*>{cmbBook, cmbChapter, btnInfo, btnNext, btnStorePage, btnOptions})
    w->show();
  if (cmbBook->isEnabled()) cmbBook->setFocus();

  SetScreenCursor(TCursor::Default);
  ProcessMessages();
}

TForm1::~TForm1() {
  FormDestroy(this);
  qApp->removeEventFilter(this);
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::ReadSettings() {
  // A value that is missing or does not hold an integer takes its default.
  SelectIndex(cmbSystem, Registry->ReadInteger("RPG_Stats").value_or(1));
  SelectIndex(cmbDesc, Registry->ReadInteger("Extra_Lines").value_or(3));
  const std::optional<int> size = Registry->ReadInteger("List_Size");
  ebxPageSize->setText(size ? QString::number(*size) : QStringLiteral("100"));
}

void TForm1::FormDestroy(QObject*) {
  if (Destroyed) return;
  Destroyed = true;
  if (Registry) {
    Registry->WriteInteger("RPG_Stats", cmbSystem->currentIndex());
    Registry->WriteInteger("Extra_Lines", cmbDesc->currentIndex());
    int size = 50;
    if (!ParseInteger(ebxPageSize->text(), size)) size = 50;
    Registry->WriteInteger("List_Size", size);
    delete Registry;
    Registry = nullptr;
  }
  delete Chapter;
  Chapter = nullptr;
  WinHelp(this, "kivo.hlp", HELP_QUIT, 0);
  WinHelp(this, "chapters.hlp", HELP_QUIT, 0);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Closing the main window ends the run, whatever else is open.
  event->accept();
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// ---- The frame ----

void TForm1::btnOptionsClick(QObject*) {
  const int collapsed = stxSmallArea->geometry().bottom() + 1;
  const int expanded = stxLargeArea->geometry().bottom() + 1;
  setFixedSize(kWindowWidth, OptionsExpanded ? collapsed : expanded);
  btnOptions->setIcon(imlOptions.Images[OptionsExpanded ? 0 : 1]);
  SetHint(btnOptions, OptionsExpanded ? "Expand" : "Collapse");
  OptionsExpanded = !OptionsExpanded;
  // Below the collapsed height nothing may take the focus, by Tab, by a label's Alt+letter
  // or by keeping it: the options area is hidden with that part of the window. The focus
  // leaves it as Shift+Tab would, for the chapter or the book list, else for the window.
  if (!OptionsExpanded && pnlHistory->isAncestorOf(focusWidget())) {
    QWidget* to = this;
    for (QWidget* list : {static_cast<QWidget*>(cmbChapter), static_cast<QWidget*>(cmbBook)})
      if (list->isEnabled() && list->isVisible()) {
        to = list;
        break;
      }
    to->setFocus(Qt::OtherFocusReason);
  }
  pnlHistory->setVisible(OptionsExpanded);
}

void TForm1::SpeedButton1Click(QObject*) { close(); }

void TForm1::SpeedButton2Click(QObject*) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) w->showMinimized();
}

bool TForm1::IsDragStrip(QPoint p) {
  return p.y() >= 40 && p.y() <= 56 && ((p.x() >= 21 && p.x() <= 142) || (p.x() >= 226 && p.x() <= 333));
}

bool TForm1::IsEmblemSpot(QPoint p) { return p.x() >= 184 && p.x() <= 187 && p.y() >= 77 && p.y() <= 80; }

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType()) return false;
  auto* w = static_cast<QWidget*>(watched);
  if (w == ebxPageSize && event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) ebxPageSizeExit(ebxPageSize);
    return false;
  }
  if (w->window() != this) return false;
  return FormWndProc(w, event);
}

bool TForm1::FormWndProc(QWidget* target, QEvent* event) {
  switch (event->type()) {
    case QEvent::ToolTip:
      return true;  // hints never pop up
    case QEvent::MouseMove:
    case QEvent::Enter:
      TrackHint(QCursor::pos());
      return false;
    case QEvent::Leave:
      if (target == this) TrackHint(QCursor::pos());
      return false;
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(event);
      // A press that no control takes travels up to the window: handle it once.
      static quint64 handled = ~quint64(0);
      if (m->button() != Qt::LeftButton || m->timestamp() == handled) return false;
      handled = m->timestamp();
      const QPoint at = mapFromGlobal(m->globalPosition().toPoint());
      if (IsDragStrip(at)) {
        BeginWindowMove(this, m->globalPosition().toPoint());
        return true;
      }
      SavedCursor = ScreenCursor();
      if (IsEmblemSpot(at)) {
        SetScreenCursor(TCursor::HandPoint);
        ProcessMessages();
        Sleep(500);
      }
      return false;
    }
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && ScreenCursor() == TCursor::HandPoint)
        SetScreenCursor(SavedCursor);
      return false;
    default:
      return false;
  }
}

// The application's hint follows the control under the pointer: its own hint, or the
// first hint found on its way up to the window.
void TForm1::TrackHint(QPoint globalPos) {
  QString hint;
  if (rect().contains(mapFromGlobal(globalPos))) {
    for (QWidget* w = childAt(mapFromGlobal(globalPos)); w && w != this; w = w->parentWidget()) {
      hint = kivo::HintOf(w);
      if (!hint.isEmpty()) break;
    }
  }
  if (hint == ApplicationHint) return;
  ApplicationHint = hint;
  AppHint(qApp);
}

void TForm1::AppHint(QObject*) {
  if (ApplicationHint.isEmpty() && !StatusShowsHint) return;
  ebxPageSizeExit();
  SetStatusCaption(ApplicationHint);
  StatusShowsHint = true;
}

// ---- Display operations ----

void TForm1::SetStatusCaption(const QString& text) {
  // Sized to its text, the right edge kept at 331.
  lblStatus->setText(text);
  lblStatus->adjustSize();
  lblStatus->setGeometry(331 - lblStatus->width(), 40, lblStatus->width(), 13);
}

void TForm1::SetStatus(const QByteArray& text) {
  SetStatusCaption(FromAnsi(text));
  StatusShowsHint = false;
}

void TForm1::ShowName(const QByteArray& text) {
  lblName->SetBytes(text);
  lblName->show();
  pnlInfo->hide();
}

void TForm1::ShowInfo(const QByteArray& line1, const QByteArray& line2, const QByteArray& line3) {
  lblInfo1->setText(FromAnsi(line1));
  lblInfo2->setText(FromAnsi(line2));
  lblInfo3->setText(FromAnsi(line3));
  pnlInfo->show();
  lblName->hide();
}

void TForm1::ShowAbout() {
  lblInfo2->move(lblInfo2->x(), 18);
  QFont f = lblInfo2->font();
  f.setBold(false);
  lblInfo2->setFont(f);
  ShowInfo(AboutLines[0], AboutLines[1], AboutLines[2]);
}

// ---- Page size and help ----

void TForm1::ebxPageSizeExit(QObject*) {
  int size = 0;
  if (!ParseInteger(ebxPageSize->text(), size) || size == 0) ebxPageSize->setText("50");
  ParseInteger(ebxPageSize->text(), size);
  if (size < 2) ebxPageSize->setText("2");
  if (size > 1000) ebxPageSize->setText("1000");
  kivo::SetHint(btnStorePage, "Generate " + ebxPageSize->text());
}

void TForm1::btnHelpClick(QObject*) {
  ShowAbout();
  WinHelp(this, HelpPath, HELP_FINDER, 0);
}
