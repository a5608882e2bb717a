// The layout names the fonts of the system it was drawn on; they are mapped onto
// installed metric-compatible families.
#pragma once

#include <QFont>

namespace kivo::platform {

void InstallFontSubstitutes();

// A font of the layout, sized in pixels as the layout gives it (8 points = 11 pixels).
QFont LayoutFont(const QString& family, int pixelHeight, bool bold = false, bool italic = false);

}  // namespace kivo::platform
