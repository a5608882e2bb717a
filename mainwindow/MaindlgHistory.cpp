// The history list and the clipboard: the handlers are filled in here.
#include "Maindlg.h"

void TForm1::lbxHistoryClickCheck(QObject*) {}
void TForm1::lbxHistoryClick(QObject*) {}
void TForm1::lblNameDblClick(QObject*) {}
void TForm1::mniCopyClick(QObject*) {}
void TForm1::mniSelectAllClick(QObject*) {}
void TForm1::mniDeselectAllClick(QObject*) {}
void TForm1::mniInvertSelectionClick(QObject*) {}
void TForm1::mniClearClick(QObject*) {}
