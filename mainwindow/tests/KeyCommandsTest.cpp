#include "KeyCommands.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kivo {

static std::ostream& operator<<(std::ostream& out, KeyCommand c)
{
    return out << static_cast<int>(c);
}

namespace {

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
const Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;
const Qt::KeyboardModifiers kAll = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;

KeyWindowState AllOn()
{
    return {true, true, true, true, true, true, true, true};
}

struct KeyCase {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    KeyWindowState state;
    KeyCommand command;
    bool consumed;
};

class KeyTable : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, RunsTheRowsCommandAndConsumesAsTheRowSays)
{
    const KeyCase& c = GetParam();
    const KeyOutcome out = ResolveKey(c.key, c.modifiers, c.state);
    EXPECT_EQ(out.command, c.command) << c.what;
    EXPECT_EQ(out.consumed, c.consumed) << c.what;
}

KeyWindowState With(bool KeyWindowState::*flag, bool value, KeyWindowState s = {})
{
    s.*flag = value;
    return s;
}

using S = KeyWindowState;
using K = KeyCommand;

INSTANTIATE_TEST_SUITE_P(
    Rows, KeyTable,
    testing::Values(
        KeyCase{"Enter", Qt::Key_Return, kNone, With(&S::nextEnabled, true), K::Next, true},
        KeyCase{"keypad Enter", Qt::Key_Enter, kNone, With(&S::nextEnabled, true), K::Next, true},
        KeyCase{"Ctrl+Alt+Shift+Enter", Qt::Key_Return, kAll, With(&S::nextEnabled, true), K::Next, true},
        KeyCase{"Enter, next disabled", Qt::Key_Return, kNone, {}, K::None, true},
        KeyCase{"Space with current", Qt::Key_Space, kNone, With(&S::historyHasCurrent, true), K::None, true},
        KeyCase{"Ctrl+Space with current", Qt::Key_Space, kCtrl, With(&S::historyHasCurrent, true), K::None, true},
        KeyCase{"Space without current", Qt::Key_Space, kNone, With(&S::historyHasCurrent, false, AllOn()), K::None, false},
        KeyCase{"Ctrl+Up expanded", Qt::Key_Up, kCtrl, With(&S::optionsExpanded, true), K::Collapse, true},
        KeyCase{"Ctrl+Up collapsed", Qt::Key_Up, kCtrl, {}, K::None, true},
        KeyCase{"Ctrl+Down collapsed", Qt::Key_Down, kCtrl, {}, K::Expand, true},
        KeyCase{"Ctrl+Down expanded", Qt::Key_Down, kCtrl, With(&S::optionsExpanded, true), K::None, true},
        KeyCase{"Up alone", Qt::Key_Up, kNone, With(&S::optionsExpanded, true), K::None, false},
        KeyCase{"Ctrl+Alt+Up", Qt::Key_Up, kCtrlAlt, With(&S::optionsExpanded, true), K::None, false},
        KeyCase{"Ctrl+Shift+Down", Qt::Key_Down, kCtrlShift, {}, K::Expand, true},
        KeyCase{"Ctrl+A", Qt::Key_A, kCtrl, AllOn(), K::SelectAll, true},
        KeyCase{"Ctrl+A disabled", Qt::Key_A, kCtrl, With(&S::selectAllEnabled, false, AllOn()), K::None, true},
        KeyCase{"Ctrl+Shift+A", Qt::Key_A, kCtrlShift, AllOn(), K::DeselectAll, true},
        KeyCase{"Ctrl+Shift+A, deselect disabled", Qt::Key_A, kCtrlShift, With(&S::deselectAllEnabled, false, AllOn()), K::SelectAll, true},
        KeyCase{"Ctrl+Shift+A, both disabled", Qt::Key_A, kCtrlShift, {}, K::None, true},
        KeyCase{"Ctrl+Alt+A", Qt::Key_A, kCtrlAlt, AllOn(), K::None, false},
        KeyCase{"A alone", Qt::Key_A, kNone, AllOn(), K::None, false},
        KeyCase{"Shift+A", Qt::Key_A, kShift, AllOn(), K::None, false},
        KeyCase{"Alt+A", Qt::Key_A, kAlt, AllOn(), K::None, false},
        KeyCase{"Ctrl+C, nothing enabled", Qt::Key_C, kCtrl, {}, K::Copy, true},
        KeyCase{"Ctrl+Alt+C", Qt::Key_C, kCtrlAlt, AllOn(), K::None, false},
        KeyCase{"Ctrl+I", Qt::Key_I, kCtrl, With(&S::invertEnabled, true), K::Invert, true},
        KeyCase{"Ctrl+I disabled", Qt::Key_I, kCtrl, With(&S::invertEnabled, false, AllOn()), K::None, true},
        KeyCase{"Ctrl+S", Qt::Key_S, kCtrl, With(&S::saveEnabled, true), K::Save, true},
        KeyCase{"Ctrl+S disabled", Qt::Key_S, kCtrl, With(&S::saveEnabled, false, AllOn()), K::None, true},
        KeyCase{"Ctrl+X", Qt::Key_X, kCtrl, With(&S::clearEnabled, true), K::Clear, true},
        KeyCase{"Ctrl+X disabled", Qt::Key_X, kCtrl, With(&S::clearEnabled, false, AllOn()), K::None, true},
        KeyCase{"Ctrl+B", Qt::Key_B, kCtrl, AllOn(), K::None, false},
        KeyCase{"F1", Qt::Key_F1, kNone, {}, K::Help, true},
        KeyCase{"Ctrl+Alt+Shift+F1", Qt::Key_F1, kAll, {}, K::Help, true},
        KeyCase{"F2", Qt::Key_F2, kNone, AllOn(), K::None, false}));

}  // namespace
}  // namespace kivo
