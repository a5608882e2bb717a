/*
 * Turns Qt key codes into the virtual-key numbers the key handler uses, and tells system keys by
 * their modifiers.
 */
#include "VirtualKeys.h"

namespace kivo::platform {

int VirtualKeyOf(int qtKey) {
  // Qt's codes for digits and A to Z equal their upper-case characters, which are the virtual-key
  // codes too.
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) return qtKey;
  // Example: Key_F2 gives 112 + 1 = 113.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Down:
      return VK_DOWN;
    default:
      return VK_NONE;
  }
}

bool IsSystemKey(Qt::KeyboardModifiers modifiers) {
  return modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ControlModifier);
}

}  // namespace kivo::platform
