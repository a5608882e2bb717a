// The save dialog as the save command uses it: its own state (the file name and the filter
// it opens with next time) and the two questions it puts to a person, the dialog itself and
// the overwrite prompt. Both questions are replaceable, so that tests answer them.
#pragma once

#include <QString>
#include <functional>

class QFileDialog;
class QWidget;

namespace kivo {

struct TSaveDialogRequest {
  QString InitialDir;
  QString FileName;     // empty: the dialog opens without a name
  int FilterIndex = 1;  // 1 "Rich Text Format (*.rtf)", 2 "Plain text (*.txt)"
};

struct TSaveDialogAnswer {
  bool Accepted = false;  // false: cancelled
  QString FileName;
  int FilterIndex = 1;
};

// Runs `dialog` modally with the request; the default of TSaveDialog::Run.
TSaveDialogAnswer RunSaveDialog(QFileDialog& dialog, const TSaveDialogRequest& request);

// The application's message box with OK and Cancel, the exclamation icon and Cancel as the
// default button; returns QMessageBox::Ok or QMessageBox::Cancel. The default of
// TSaveDialog::MessageBox.
int ShowOkCancelMessage(QWidget* parent, const QString& text, const QString& caption);

struct TSaveDialog {
  QString FileName;
  int FilterIndex = 1;
  std::function<TSaveDialogAnswer(QFileDialog&, const TSaveDialogRequest&)> Run = RunSaveDialog;
  std::function<int(QWidget*, const QString& text, const QString& caption)> MessageBox = ShowOkCancelMessage;
};

}  // namespace kivo
