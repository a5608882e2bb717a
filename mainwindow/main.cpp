// Kivo's program entry: the application object, the main window and the log window.
#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "Application.h"
#include "Logview.h"
#include "Maindlg.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  kivo::InitApplication(app);
  try {
    auto* form1 = new TForm1;
    auto* form2 = new TForm2;
    app.exec();
    delete form2;
    delete form1;  // its destroy handler writes the settings back
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, "Kivo", QString::fromLocal8Bit(e.what()));
  }
  return 0;
}
