#include "SaveDialog.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace kivo {

TSaveDialogAnswer RunSaveDialog(QFileDialog& dialog, const TSaveDialogRequest& request) {
  dialog.setDirectory(request.InitialDir);
  const QStringList filters = dialog.nameFilters();
  if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
    dialog.selectNameFilter(filters[request.FilterIndex - 1]);
  if (!request.FileName.isEmpty()) {
    dialog.selectFile(request.FileName);
  } else if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit")) {
    name->clear();  // selectFile() ignores an empty name and would leave the last one shown
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return {true, dialog.selectedFiles().first(), int(filters.indexOf(dialog.selectedNameFilter())) + 1};
}

int ShowOkCancelMessage(QWidget* parent, const QString& text, const QString& caption) {
  QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Cancel);
  return box.exec();
}

}  // namespace kivo
