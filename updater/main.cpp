// Zelvo: brings the game client's folder, where it lies, to the newest patch.
#include "frmMain.h"
#include "platform/Runtime.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Ending at once, from inside any nested wait: nothing else runs.
    frmMain form(AppPath(), [] { std::_Exit(0); });
    form.show();
    return app.exec();
}
