// Window outline and moving a frameless window by a part of its face.
#pragma once

#include <QPoint>
#include <QRegion>

class QWidget;

namespace kivo::platform {

// Regions in window pixels, boxes given as left, top, right, bottom (right and bottom excluded).
QRegion RectRegion(int left, int top, int right, int bottom);
QRegion EllipticRegion(int left, int top, int right, int bottom);

// Applies an outline to a top-level window.
void SetWindowRegion(QWidget* window, const QRegion& region);

// Starts moving `window` with the pointer, whose left button is down at `globalPos`:
// a move by the window manager where it offers one, else one that follows the pointer
// until the button is released.
void BeginWindowMove(QWidget* window, QPoint globalPos);

}  // namespace kivo::platform
