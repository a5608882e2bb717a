// TForm2, the generation-log window (unit Logview).
#pragma once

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
};

extern TForm2* Form2;
