/*
 * Keeps the single program-wide override cursor in step with `Current`, and gives pauses through a
 * replaceable hook. Also reports the primary screen's size.
 */
#include "Screen.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QThread>

namespace kivo::platform {
namespace {
TCursor Current = TCursor::Default;
std::function<void(unsigned)> SleepHook;

Qt::CursorShape Shape(TCursor c) {
  return c == TCursor::HourGlass ? Qt::WaitCursor : Qt::PointingHandCursor;
}
}  // namespace

// At most one override cursor is ever pushed, so Default pops exactly that one. Switching between
// HourGlass and HandPoint changes it in place.
void SetScreenCursor(TCursor cursor) {
  if (cursor == Current) return;
  if (cursor == TCursor::Default)
    QApplication::restoreOverrideCursor();
  else if (Current == TCursor::Default)
    QApplication::setOverrideCursor(QCursor(Shape(cursor)));
  else
    QApplication::changeOverrideCursor(QCursor(Shape(cursor)));
  Current = cursor;
}

TCursor ScreenCursor() { return Current; }

void ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void Sleep(unsigned milliseconds) {
  if (SleepHook)
    SleepHook(milliseconds);
  else
    QThread::msleep(milliseconds);
}

void SetSleepHook(std::function<void(unsigned)> hook) { SleepHook = std::move(hook); }

QSize ScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen, 1024x768 is assumed.
  return screen ? screen->geometry().size() : QSize(1024, 768);
}

}  // namespace kivo::platform
