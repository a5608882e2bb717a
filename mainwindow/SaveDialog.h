// The save dialog as the save command uses it: its own state (the file name and the filter
// it opens with next time) and the two questions it puts to a person, the dialog itself and
// the overwrite prompt. Both questions are replaceable, so that tests answer them.
#pragma once

#include <QFileIconProvider>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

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

// The type a file dialog shows for a file, from its extension alone, as the desktop this
// program was written for does: "KVO File" for an extension no type claims, "File" without
// one. Qt's own provider reads the start of every file of unknown extension, and its folder
// model asks again for every file of the folder, on the user-interface thread, each time a
// file appears there.
class TFileTypes final : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override;

 private:
  mutable QMutex Lock;  // the model asks from its own thread too
  mutable QHash<QString, QString> ByExtension;
};

// The window's save dialog "Save Names", made when it is first used and dropped by Release():
// a file dialog's folder model reads and types every file that appears in its folder on the
// user-interface thread, hidden or not, so the dialog must not outlive the command that uses it.
class TSaveDialogBox {
 public:
  explicit TSaveDialogBox(QWidget* owner) : Owner(owner) {}
  ~TSaveDialogBox() { Release(); }
  TSaveDialogBox(const TSaveDialogBox&) = delete;
  TSaveDialogBox& operator=(const TSaveDialogBox&) = delete;

  QFileDialog& operator*();
  QFileDialog* operator->() { return &**this; }
  bool Exists() const { return !Dialog.isNull(); }
  void Release();

 private:
  QWidget* Owner;
  QPointer<QFileDialog> Dialog;  // a child of Owner while it exists
  std::unique_ptr<TFileTypes> Types = std::make_unique<TFileTypes>();
};

struct TSaveDialog {
  QString FileName;
  int FilterIndex = 1;
  std::function<TSaveDialogAnswer(QFileDialog&, const TSaveDialogRequest&)> Run = RunSaveDialog;
  std::function<int(QWidget*, const QString& text, const QString& caption)> MessageBox = ShowOkCancelMessage;
};

}  // namespace kivo
