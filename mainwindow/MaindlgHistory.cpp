// The history list and the clipboard: the checked count that offers saving and copying,
// the four list commands and the two copy commands.
#include <QClipboard>
#include <QGuiApplication>

#include "Maindlg.h"
#include "platform/AnsiText.h"

namespace {

// The clipboard takes the names as text; their bytes are decoded only here, at the border.
void PutOnClipboard(const QByteArray& bytes) {
  QGuiApplication::clipboard()->setText(kivo::platform::FromAnsi(bytes));
}

}  // namespace

void TForm1::lbxHistoryClickCheck(QObject*) {
  const int current = lbxHistory->currentRow();
  if (current < 0) return;
  CheckedCount += lbxHistory->Checked(current) ? 1 : -1;
  btnSave->setEnabled(CheckedCount != 0);
  btnCopy->setEnabled(CheckedCount != 0);
}

void TForm1::lbxHistoryClick(QObject*) {
  const int current = lbxHistory->currentRow();
  if (current < 0) return;  // no entry is current: nothing was clicked
  lblName->SetBytes(lbxHistory->NameBytes(current));
}

void TForm1::lblNameDblClick(QObject*) {
  if (lblName->isHidden()) return;
  PutOnClipboard(lblName->Bytes());
  SetStatus("Copied");
}

void TForm1::mniCopyClick(QObject*) {
  QByteArray text;
  if (CheckedCount != 0) {
    for (int i = 0; i < lbxHistory->count(); ++i)
      if (lbxHistory->Checked(i)) text += lbxHistory->NameBytes(i) + "\r\n";
    text.chop(2);
  } else {
    const int current = lbxHistory->currentRow();
    if (current < 0) return;
    text = lbxHistory->NameBytes(current);
  }
  PutOnClipboard(text);
  SetStatus("Copied");
}

// The three check commands keep CheckedCount themselves, so the list stays quiet while they
// change the checks: lbxHistoryClickCheck must not count them again.
void TForm1::mniSelectAllClick(QObject*) {
  CheckedCount = lbxHistory->count();
  {
    const QSignalBlocker quiet(lbxHistory);
    for (int i = 0; i < lbxHistory->count(); ++i) lbxHistory->SetChecked(i, true);
  }
  btnSave->setEnabled(true);
  btnCopy->setEnabled(true);
}

void TForm1::mniDeselectAllClick(QObject*) {
  CheckedCount = 0;
  {
    const QSignalBlocker quiet(lbxHistory);
    for (int i = 0; i < lbxHistory->count(); ++i) lbxHistory->SetChecked(i, false);
  }
  btnSave->setEnabled(false);
  btnCopy->setEnabled(false);
}

void TForm1::mniInvertSelectionClick(QObject*) {
  CheckedCount = lbxHistory->count() - CheckedCount;
  {
    const QSignalBlocker quiet(lbxHistory);
    for (int i = 0; i < lbxHistory->count(); ++i) lbxHistory->SetChecked(i, !lbxHistory->Checked(i));
  }
  btnSave->setEnabled(CheckedCount != 0);
  btnCopy->setEnabled(CheckedCount != 0);
}

void TForm1::mniClearClick(QObject*) {
  {
    // Quiet, so that losing the current entry leaves lblName as it is.
    const QSignalBlocker quiet(lbxHistory);
    lbxHistory->clear();
  }
  CheckedCount = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{btnSave, btnCopy, btnClear, btnSelectAll, btnInvertSelection,
                                                   btnDeselectAll})
    w->setEnabled(false);
  SetStatus("Cleared");
}
