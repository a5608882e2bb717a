#include "Application.h"

#include <QApplication>
#include <QStyleFactory>

#include "platform/Fonts.h"

namespace kivo {

void InitApplication(QApplication& app) {
  platform::InstallFontSubstitutes();
  app.setStyle(QStyleFactory::create("Fusion"));
  app.setApplicationName("Kivo");
  app.setApplicationDisplayName("Kivo");
  app.setProperty("helpFile", "Kivo.hlp");
}

}  // namespace kivo
