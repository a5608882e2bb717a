/*
 * Holds the save dialog's parts: a file-type provider that names types from the extension through
 * a locked per-extension cache, the dialog box made on first use, and the two modal steps the save
 * command runs, the dialog itself and the overwrite prompt.
 */
#include "SaveDialog.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>

namespace kivo {

QString TFileTypes::type(const QFileInfo& info) const {
  if (!info.isFile()) return QFileIconProvider::type(info);  // folders and the like: no file read
  const QString extension = info.suffix().toLower();
  if (extension.isEmpty()) return QStringLiteral("File");
  const QMutexLocker locked(&Lock);
  auto known = ByExtension.constFind(extension);
  if (known == ByExtension.constEnd()) {
    // Matching a made-up name by extension alone keeps the MIME database from opening the real
    // file; "kvo" with no known type gives "KVO File".
    const QMimeType mime = QMimeDatabase().mimeTypeForFile("name." + extension, QMimeDatabase::MatchExtension);
    QString text = extension.toUpper() + " File";
    if (!mime.isDefault()) text = mime.comment().isEmpty() ? mime.name() : mime.comment();
    known = ByExtension.insert(extension, text);
  }
  return *known;
}

QFileDialog& TSaveDialogBox::operator*() {
  if (!Dialog) {
    Dialog = new QFileDialog(Owner, "Save Names");
    Dialog->setObjectName("dlgSave");
    Dialog->setAcceptMode(QFileDialog::AcceptSave);
    // The save command asks about overwriting itself, after it has added the default extension.
    Dialog->setOption(QFileDialog::DontConfirmOverwrite);
    Dialog->setNameFilters({"Rich Text Format (*.rtf)", "Plain text (*.txt)"});
    Dialog->setIconProvider(Types.get());
  }
  return *Dialog;
}

// The QPointer turns null once the dialog is gone, so the next operator* builds a fresh one and a
// second Release from the destructor deletes nothing.
void TSaveDialogBox::Release() { delete Dialog; }

TSaveDialogAnswer RunSaveDialog(QFileDialog& dialog, const TSaveDialogRequest& request) {
  dialog.setDirectory(request.InitialDir);
  const QStringList filters = dialog.nameFilters();
  // FilterIndex counts from 1; an index outside the list keeps the dialog's current filter.
  if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
    dialog.selectNameFilter(filters[request.FilterIndex - 1]);
  if (!request.FileName.isEmpty()) {
    dialog.selectFile(request.FileName);
  } else if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit")) {
    name->clear();  // selectFile() ignores an empty name and would leave the last one shown
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  // indexOf gives -1 for a filter not in the list, which becomes 0 here; "Plain text (*.txt)"
  // gives 2.
  return {true, dialog.selectedFiles().first(), int(filters.indexOf(dialog.selectedNameFilter())) + 1};
}

int ShowOkCancelMessage(QWidget* parent, const QString& text, const QString& caption) {
  QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Cancel);
  return box.exec();
}

}  // namespace kivo
