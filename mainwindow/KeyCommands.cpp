#include "KeyCommands.h"

namespace kivo {
namespace {

KeyOutcome Run(KeyCommand command, bool when)
{
    return {when ? command : KeyCommand::None, true};
}

KeyOutcome ResolveCtrlKey(int key, bool shift, const KeyWindowState& s)
{
    switch (key) {
    case Qt::Key_Up:
        return Run(KeyCommand::Collapse, s.optionsExpanded);
    case Qt::Key_Down:
        return Run(KeyCommand::Expand, !s.optionsExpanded);
    case Qt::Key_A:
        if (shift && s.deselectAllEnabled)
            return Run(KeyCommand::DeselectAll, true);
        return Run(KeyCommand::SelectAll, s.selectAllEnabled);
    case Qt::Key_C:
        return Run(KeyCommand::Copy, true);
    case Qt::Key_I:
        return Run(KeyCommand::Invert, s.invertEnabled);
    case Qt::Key_S:
        return Run(KeyCommand::Save, s.saveEnabled);
    case Qt::Key_X:
        return Run(KeyCommand::Clear, s.clearEnabled);
    default:
        return {};
    }
}

}  // namespace

KeyOutcome ResolveKey(int key, Qt::KeyboardModifiers modifiers, const KeyWindowState& state)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Run(KeyCommand::Next, state.nextEnabled);
    case Qt::Key_Space:
        return {KeyCommand::None, state.historyHasCurrent};
    case Qt::Key_F1:
        return Run(KeyCommand::Help, true);
    default:
        break;
    }
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    if (!ctrl || alt)
        return {};
    return ResolveCtrlKey(key, modifiers.testFlag(Qt::ShiftModifier), state);
}

}  // namespace kivo
