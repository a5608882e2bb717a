// Settings of the application object shared by the program and its tests.
#pragma once

class QApplication;

namespace kivo {

// Style, palette and fonts of the window program; the help file and the title.
void InitApplication(QApplication& app);

}  // namespace kivo
