/*
 * Maps the layout's font families onto installed Liberation and DejaVu families, and builds layout
 * fonts sized in pixels.
 */
#include "Fonts.h"

#include <QStringList>

namespace kivo::platform {

void InstallFontSubstitutes() {
  QFont::insertSubstitutions("MS Sans Serif", QStringList{"Liberation Sans", "DejaVu Sans"});
  QFont::insertSubstitutions("Tahoma", QStringList{"Liberation Sans", "DejaVu Sans"});
  QFont::insertSubstitutions("Times New Roman", QStringList{"Liberation Serif", "DejaVu Serif"});
  QFont::insertSubstitutions("Courier New", QStringList{"Liberation Mono", "DejaVu Sans Mono"});
}

// A pixel size keeps the layout's measurements the same whatever the screen's dots per inch.
QFont LayoutFont(const QString& family, int pixelHeight, bool bold, bool italic) {
  QFont font(family);
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  font.setItalic(italic);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

}  // namespace kivo::platform
