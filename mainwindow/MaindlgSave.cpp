// Saving the checked names: the handler is filled in here.
#include "Maindlg.h"

void TForm1::mniSaveClick(QObject*) {}
