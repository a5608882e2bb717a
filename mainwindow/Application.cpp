#include "Application.h"

#include <QApplication>
#include <QStyleFactory>

#include "platform/Fonts.h"

namespace kivo {

void InitApplication(QApplication& app) {
  platform::InstallFontSubstitutes();
  app.setStyle(QStyleFactory::create("Fusion"));
  // The application's title; no display name, which Qt would add to every caption.
  app.setApplicationName("Kivo");
  app.setProperty("helpFile", "Kivo.hlp");
}

}  // namespace kivo
