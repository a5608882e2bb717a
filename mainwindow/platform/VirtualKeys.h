// Virtual-key codes, the numbers the window's key handler works with, made from Qt's keys.
#pragma once

#include <QtCore/qnamespace.h>

namespace kivo::platform {

enum VirtualKey : int {
  VK_NONE = 0,
  VK_RETURN = 13,
  VK_SPACE = 32,
  VK_UP = 38,
  VK_DOWN = 40,
  VK_F1 = 112,
};

// The virtual-key code of a Qt key: Enter and the keypad's Enter give VK_RETURN, digits and
// letters their upper-case character, F1 to F24 112 upward; keys the table has no use for
// give the code of no key, VK_NONE.
int VirtualKeyOf(int qtKey);

// A key pressed with Alt held and Ctrl not comes as a system key, which the controls do not
// act on, and its character as a system character, which they neither type nor search with.
// AltGr is no Alt here: Qt on X11 reports it as the group switch, Windows as Ctrl+Alt.
bool IsSystemKey(Qt::KeyboardModifiers modifiers);

}  // namespace kivo::platform
