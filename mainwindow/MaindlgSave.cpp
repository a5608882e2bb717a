// Saving the checked names: the dialog, the overwrite prompt, the document and SaveDir.
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopeGuard>

#include "KivoChapter.h"
#include "Maindlg.h"
#include "SaveDocument.h"
#include "SavePath.h"
#include "platform/AnsiText.h"
#include "platform/FindFiles.h"

using namespace kivo;

namespace {

// Paths travel as the file system's bytes; the dialog and QFile take them decoded.
std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString PathText(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

bool IsExistingFile(const std::string& path) {
  const QFileInfo info(PathText(path));
  return info.exists() && !info.isDir();
}

}  // namespace

void TForm1::mniSaveClick(QObject*) {
  const auto dropDialog = qScopeGuard([this] { dlgSave.Release(); });
  // Choosing the file; a declined overwrite opens the dialog again without a name.
  std::string chosen;  // the dialog's file name, as entered
  std::string path;    // the name written to, with the filter's extension when it had none
  bool overwrite = false;  // the user agreed to overwrite the file there
  for (;;) {
    const TSaveDialogAnswer answer =
        SaveDialog.Run(*dlgSave, {QFile::decodeName(SaveDir), SaveDialog.FileName, SaveDialog.FilterIndex});
    if (!answer.Accepted) return;
    SaveDialog.FileName = answer.FileName;
    SaveDialog.FilterIndex = answer.FilterIndex;
    chosen = PathBytes(answer.FileName);
    path = WithDefaultExtension(chosen, answer.FilterIndex);
    if (!IsExistingFile(path)) break;
    overwrite = SaveDialog.MessageBox(this, "The file is about to be overwritten.", PathText(FileNameOf(path))) ==
                QMessageBox::Ok;
    if (overwrite) break;
    SaveDialog.FileName.clear();
  }

  std::vector<SavedEntry> entries;
  for (int i = 0; i < lbxHistory->count(); ++i)
    entries.push_back({lbxHistory->NameBytes(i).toStdString(), lbxHistory->Checked(i)});
  const SaveLayout layout{cmbSystem->currentIndex(), cmbDesc->currentIndex(),
                          DescriptionLineCount(cmbDesc->currentText().toStdString())};
  const std::string document = BuildSaveDocument(FormatForFilter(SaveDialog.FilterIndex), layout, Chapter->Line1,
                                                  cmbChapter->TextBytes().toStdString(), entries);
  // Only a regular file (or none) takes the document: a named pipe there would wait for a
  // reader. The whole document in one go; a short write counts as a failure. A new file that
  // cannot be written whole is removed, rather than left as a shorter list that looks valid;
  // a file that appeared after the look above was not agreed to and is not touched.
  const bool saved = platform::WriteWholeFile(QByteArray::fromStdString(path),
                                              QByteArrayView(document.data(), qsizetype(document.size())),
                                              overwrite ? platform::TIfExists::Replace : platform::TIfExists::Refuse);
  if (saved)
    SetStatus("Saved");
  else
    ShowInfo("FAILURE", "Couldn't write to file", platform::ToAnsi(PathText(FileNameOf(chosen))));
  SaveDir = QByteArray::fromStdString(FolderOf(chosen));
}
