/*
 * Turns a key-down into a command and whether the key is consumed, from the key, the held
 * modifiers and the window state alone. ResolveKey first settles Enter, Space and F1 whatever the
 * modifiers. Any other key reaches ResolveCtrlKey only with Ctrl held and Alt not held.
 */
#include "KeyCommands.h"

#include "platform/VirtualKeys.h"

namespace kivo {
namespace {

using namespace platform;

// The key is consumed either way; the command runs only when `when` holds, so a disabled command
// still swallows its key.
KeyOutcome Run(KeyCommand command, bool when)
{
    return {when ? command : KeyCommand::None, true};
}

KeyOutcome ResolveCtrlKey(int key, bool shift, const KeyWindowState& s)
{
    switch (key) {
    case VK_UP:
        return Run(KeyCommand::Collapse, s.optionsExpanded);
    case VK_DOWN:
        return Run(KeyCommand::Expand, !s.optionsExpanded);
    // With deselect disabled, Ctrl+Shift+A falls through to select all, gated on its own state.
    case 'A':
        if (shift && s.deselectAllEnabled)
            return Run(KeyCommand::DeselectAll, true);
        return Run(KeyCommand::SelectAll, s.selectAllEnabled);
    case 'C':
        return Run(KeyCommand::Copy, true);
    case 'I':
        return Run(KeyCommand::Invert, s.invertEnabled);
    case 'S':
        return Run(KeyCommand::Save, s.saveEnabled);
    case 'X':
        return Run(KeyCommand::Clear, s.clearEnabled);
    default:
        // Any other Ctrl key gives the default outcome: no command, not consumed.
        return {};
    }
}

}  // namespace

KeyOutcome ResolveKey(int key, Qt::KeyboardModifiers modifiers, const KeyWindowState& state)
{
    switch (key) {
    case VK_RETURN:
        return Run(KeyCommand::Next, state.nextEnabled);
    case VK_SPACE:
        // Space runs nothing; it is consumed only while the history list has a current entry.
        return {KeyCommand::None, state.historyHasCurrent};
    case VK_F1:
        return Run(KeyCommand::Help, true);
    default:
        break;
    }
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    // Ctrl+Alt keys (AltGr on many layouts) pass through unconsumed.
    if (!ctrl || alt)
        return {};
    return ResolveCtrlKey(key, modifiers.testFlag(Qt::ShiftModifier), state);
}

}  // namespace kivo
