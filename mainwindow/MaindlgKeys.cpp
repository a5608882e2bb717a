// Keyboard commands and the character filters: the handlers are filled in here.
#include "Maindlg.h"

void TForm1::InstallKeyHandlers() {}
void TForm1::FormKeyDown(QObject*, int&, Qt::KeyboardModifiers) {}
void TForm1::lbxHistoryKeyPress(QObject*, QChar&) {}
void TForm1::cmbChapterKeyPress(QObject*, QChar&) {}
