// What the window program takes from the desktop: the screen cursor, pending-message
// runs, pauses and the screen size.
#pragma once

#include <QSize>
#include <functional>

namespace kivo::platform {

enum class TCursor { Default, HourGlass, HandPoint };

// The cursor shown over every window of the program ("the screen cursor").
void SetScreenCursor(TCursor cursor);
TCursor ScreenCursor();

// Lets the window messages that are waiting run once, then returns.
void ProcessMessages();

// Blocks the calling thread.
void Sleep(unsigned milliseconds);
// Seam for tests: a hook that takes the pauses in place of the thread (empty: real pauses).
void SetSleepHook(std::function<void(unsigned)> hook);

// Size of the primary screen in pixels.
QSize ScreenSize();

}  // namespace kivo::platform
