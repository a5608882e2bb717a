/*
 * Builds window outlines from boxes, and moves frameless windows. The move goes through the window
 * manager when it allows, else through a self-owned event filter.
 */
#include "Window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace kivo::platform {

QRegion RectRegion(int left, int top, int right, int bottom) {
  // Right and bottom are excluded: (10,20,110,70) gives a 100x50 box at (10,20).
  return QRegion(left, top, right - left, bottom - top);
}

QRegion EllipticRegion(int left, int top, int right, int bottom) {
  return QRegion(left, top, right - left, bottom - top, QRegion::Ellipse);
}

void SetWindowRegion(QWidget* window, const QRegion& region) { window->setMask(region); }

namespace {

// Follows the pointer until the left button is released.
class TPointerMove : public QObject {
 public:
  // Offset keeps the grab point under the pointer. Frame at (100,50), press at (130,60): offset
  // (30,10). The pointer at (200,100) puts the frame at (170,90).
  TPointerMove(QWidget* window, QPoint globalPos)
      : Window(window), Offset(globalPos - window->frameGeometry().topLeft()) {
    qApp->installEventFilter(this);
    window->grabMouse();
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    // A window destroyed mid-move ends the move at the next event.
    if (!Window) return Finish();
    if (e->type() == QEvent::MouseMove) {
      Window->move(static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - Offset);
      return true;
    }
    // Returning true swallows the release, so no widget sees it.
    if (e->type() == QEvent::MouseButtonRelease) return Finish();
    return false;
  }

 private:
  bool Finish() {
    if (Window) Window->releaseMouse();
    qApp->removeEventFilter(this);
    // The object owns itself and is deleted once the filter is removed.
    deleteLater();
    return true;
  }
  QPointer<QWidget> Window;
  QPoint Offset;
};

}  // namespace

void BeginWindowMove(QWidget* window, QPoint globalPos) {
  QWindow* handle = window->windowHandle();
  if (handle && handle->startSystemMove()) return;
  new TPointerMove(window, globalPos);
}

}  // namespace kivo::platform
