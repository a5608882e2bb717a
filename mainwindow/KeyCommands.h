#pragma once
// The key table of the main window: which command a key-down runs and whether the key is
// consumed. Decided from the key, the held modifiers and the state of the window alone, so
// the window's key handler only runs what this returns.

#include <QtCore/qnamespace.h>

namespace kivo {

enum class KeyCommand {
    None,
    Next,         // btnNextClick
    Collapse,     // btnOptionsClick while expanded
    Expand,       // btnOptionsClick while collapsed
    DeselectAll,  // mniDeselectAllClick
    SelectAll,    // mniSelectAllClick
    Copy,         // mniCopyClick
    Invert,       // mniInvertSelectionClick
    Save,         // mniSaveClick
    Clear,        // mniClearClick
    Help,         // btnHelpClick
};

// What the table reads of the window.
struct KeyWindowState {
    bool nextEnabled = false;
    bool historyHasCurrent = false;
    bool optionsExpanded = false;
    bool selectAllEnabled = false;
    bool deselectAllEnabled = false;
    bool invertEnabled = false;
    bool saveEnabled = false;
    bool clearEnabled = false;
};

struct KeyOutcome {
    KeyCommand command = KeyCommand::None;
    bool consumed = false;
};

// `key` is a virtual-key code (Enter 13, Space 32, Up 38, Down 40, letters their capital, F1 112).
// The Ctrl rows need Ctrl held and Alt not held; Shift may be held unless the row says so.
KeyOutcome ResolveKey(int key, Qt::KeyboardModifiers modifiers, const KeyWindowState& state);

}  // namespace kivo
