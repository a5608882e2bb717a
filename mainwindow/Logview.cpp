/*
 * Builds the generation-log window: a read-only, non-wrapping plain-text view filling it, placed
 * at the screen's top-left and sized to the part left of the main window. The global Form2 points
 * at it while it lives. Each show or move fits the inner size to the frame once the frame is
 * known, and closing it raises the main window's log button.
 */
#include "Logview.h"

#include <QCloseEvent>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>

#include "Maindlg.h"
#include "platform/Fonts.h"
#include "platform/Screen.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* owner) : QWidget(owner, Qt::Window) {
  Form2 = this;
  // The layout "TFORM2".
  setObjectName("Form2");
  setWindowTitle("Kivo - Generation Log");
  setFont(kivo::platform::LayoutFont("MS Sans Serif", 11));
  setGeometry(381, 482, 640, 256);
  mmoLogText = new QTextEdit(this);
  mmoLogText->setObjectName("mmoLogText");
  mmoLogText->setReadOnly(true);
  mmoLogText->setAcceptRichText(false);
  mmoLogText->setLineWrapMode(QTextEdit::NoWrap);
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(mmoLogText);

  // The main window stands at the right edge of the screen; the log takes the left part.
  const QSize screen = kivo::platform::ScreenSize();
  // On a 1920×1080 screen: 1920 / 2 − 185 = 775 wide, 1080 − 32 = 1048 high.
  FrameSize = QSize(screen.width() / 2 - 185, screen.height() - 32);
  resize(FrameSize);
  move(0, 0);
}

bool TForm2::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // The base class handles the event first; shows and moves are when a new frame can appear.
  if (event->type() == QEvent::Show || event->type() == QEvent::Move) FitToFrame();
  return handled;
}

void TForm2::FitToFrame() {
  const QWindow* window = windowHandle();
  // Resizes only when the frame margins differ from those last fitted, so repeated moves do not
  // resize again; shrunkBy subtracts the margins from FrameSize so the outer size stays FrameSize.
  if (!window || window->frameMargins() == FittedFrame) return;
  FittedFrame = window->frameMargins();
  resize(FrameSize.shrunkBy(FittedFrame));
}

TForm2::~TForm2() {
  // Clears the global only while it still points at this window.
  if (Form2 == this) Form2 = nullptr;
}

void TForm2::closeEvent(QCloseEvent* event) {
  FormClose(this);
  event->accept();
}

void TForm2::FormClose(QObject*) {
  if (Form1) Form1->btnLog->SetDown(false);
}
