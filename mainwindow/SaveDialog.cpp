#include "SaveDialog.h"

#include <QFileDialog>
#include <QMessageBox>

namespace kivo {

TSaveDialogAnswer RunSaveDialog(QFileDialog& dialog, const TSaveDialogRequest& request) {
  dialog.setDirectory(request.InitialDir);
  const QStringList filters = dialog.nameFilters();
  if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
    dialog.selectNameFilter(filters[request.FilterIndex - 1]);
  dialog.selectFile(request.FileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return {true, dialog.selectedFiles().first(), int(filters.indexOf(dialog.selectedNameFilter())) + 1};
}

int ShowOkCancelMessage(QWidget* parent, const QString& text, const QString& caption) {
  QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Cancel);
  return box.exec();
}

}  // namespace kivo
