/*
 * Table tests for ResolveKey: each row gives a virtual key, modifiers and window state, and
 * expects a command and whether the key is consumed. A second test checks VirtualKeyOf on sample
 * Qt keys.
 */
#include "KeyCommands.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kivo {

// Lets GoogleTest print a KeyCommand as its number in failure messages.
static std::ostream& operator<<(std::ostream& out, KeyCommand c)
{
    return out << static_cast<int>(c);
}

namespace {

using namespace platform;

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
const Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;
const Qt::KeyboardModifiers kAll = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;

// All eight flags of the state are set.
KeyWindowState AllOn()
{
    return {true, true, true, true, true, true, true, true};
}

// `what` names the row in the failure output.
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

// Copies `s` and sets one flag through the member pointer. With(&S::saveEnabled, false, AllOn())
// is all on except saving.
KeyWindowState With(bool KeyWindowState::*flag, bool value, KeyWindowState s = {})
{
    s.*flag = value;
    return s;
}

using S = KeyWindowState;
using K = KeyCommand;

// Rows with a disabled command still expect the key consumed, with None. Ctrl+Alt or Alt alone is
// not consumed, and Ctrl+Shift+A falls back to SelectAll when deselecting is disabled. Space is
// consumed only with a current history entry. Enter and F1 act whatever the modifiers.
INSTANTIATE_TEST_SUITE_P(
    Rows, KeyTable,
    testing::Values(
        KeyCase{"Enter", VK_RETURN, kNone, With(&S::nextEnabled, true), K::Next, true},
                KeyCase{"Ctrl+Alt+Shift+Enter", VK_RETURN, kAll, With(&S::nextEnabled, true), K::Next, true},
        KeyCase{"Enter, next disabled", VK_RETURN, kNone, {}, K::None, true},
        KeyCase{"Space with current", VK_SPACE, kNone, With(&S::historyHasCurrent, true), K::None, true},
        KeyCase{"Ctrl+Space with current", VK_SPACE, kCtrl, With(&S::historyHasCurrent, true), K::None, true},
        KeyCase{"Space without current", VK_SPACE, kNone, With(&S::historyHasCurrent, false, AllOn()), K::None, false},
        KeyCase{"Ctrl+Up expanded", VK_UP, kCtrl, With(&S::optionsExpanded, true), K::Collapse, true},
        KeyCase{"Ctrl+Up collapsed", VK_UP, kCtrl, {}, K::None, true},
        KeyCase{"Ctrl+Down collapsed", VK_DOWN, kCtrl, {}, K::Expand, true},
        KeyCase{"Ctrl+Down expanded", VK_DOWN, kCtrl, With(&S::optionsExpanded, true), K::None, true},
        KeyCase{"Up alone", VK_UP, kNone, With(&S::optionsExpanded, true), K::None, false},
        KeyCase{"Ctrl+Alt+Up", VK_UP, kCtrlAlt, With(&S::optionsExpanded, true), K::None, false},
        KeyCase{"Ctrl+Shift+Down", VK_DOWN, kCtrlShift, {}, K::Expand, true},
        KeyCase{"Ctrl+A", 'A', kCtrl, AllOn(), K::SelectAll, true},
        KeyCase{"Ctrl+A disabled", 'A', kCtrl, With(&S::selectAllEnabled, false, AllOn()), K::None, true},
        KeyCase{"Ctrl+Shift+A", 'A', kCtrlShift, AllOn(), K::DeselectAll, true},
        KeyCase{"Ctrl+Shift+A, deselect disabled", 'A', kCtrlShift, With(&S::deselectAllEnabled, false, AllOn()), K::SelectAll, true},
        KeyCase{"Ctrl+Shift+A, both disabled", 'A', kCtrlShift, {}, K::None, true},
        KeyCase{"Ctrl+Alt+A", 'A', kCtrlAlt, AllOn(), K::None, false},
        KeyCase{"A alone", 'A', kNone, AllOn(), K::None, false},
        KeyCase{"Shift+A", 'A', kShift, AllOn(), K::None, false},
        KeyCase{"Alt+A", 'A', kAlt, AllOn(), K::None, false},
        KeyCase{"Ctrl+C, nothing enabled", 'C', kCtrl, {}, K::Copy, true},
        KeyCase{"Ctrl+Alt+C", 'C', kCtrlAlt, AllOn(), K::None, false},
        KeyCase{"Ctrl+I", 'I', kCtrl, With(&S::invertEnabled, true), K::Invert, true},
        KeyCase{"Ctrl+I disabled", 'I', kCtrl, With(&S::invertEnabled, false, AllOn()), K::None, true},
        KeyCase{"Ctrl+S", 'S', kCtrl, With(&S::saveEnabled, true), K::Save, true},
        KeyCase{"Ctrl+S disabled", 'S', kCtrl, With(&S::saveEnabled, false, AllOn()), K::None, true},
        KeyCase{"Ctrl+X", 'X', kCtrl, With(&S::clearEnabled, true), K::Clear, true},
        KeyCase{"Ctrl+X disabled", 'X', kCtrl, With(&S::clearEnabled, false, AllOn()), K::None, true},
        KeyCase{"Ctrl+B", 'B', kCtrl, AllOn(), K::None, false},
        KeyCase{"F1", VK_F1, kNone, {}, K::Help, true},
        KeyCase{"Ctrl+Alt+Shift+F1", VK_F1, kAll, {}, K::Help, true},
        KeyCase{"F2", VK_F1 + 1, kNone, AllOn(), K::None, false}));

TEST(VirtualKeys, QtKeysMapToTheirCodes)
{
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Return), VK_RETURN);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Enter), VK_RETURN);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Space), VK_SPACE);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Up), VK_UP);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Down), VK_DOWN);
    // Key_A gives 65 and Key_X 88, their upper-case characters.
    EXPECT_EQ(VirtualKeyOf(Qt::Key_A), 65);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_X), 88);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_F1), 112);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_F2), 113);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Escape), VK_NONE);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Shift), VK_NONE);
}

}  // namespace
}  // namespace kivo
