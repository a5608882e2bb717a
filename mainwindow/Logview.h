// TForm2, the generation-log window (unit Logview).
#pragma once

#include <QMargins>
#include <QWidget>

class QTextEdit;

class TForm2 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* owner = nullptr);
  ~TForm2() override;

  QTextEdit* mmoLogText = nullptr;

  // Closing the log window hides it and raises the main window's log button.
  void FormClose(QObject* Sender);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The size set at start-up is that of the whole window, frame included; the frame is known
  // only once a window manager has framed the window, and the inner size follows it then.
  void FitToFrame();
  QSize FrameSize;
  QMargins FittedFrame;
};

extern TForm2* Form2;
