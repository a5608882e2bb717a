// Keyboard commands and the character filters.
//
// The window sees every key first (its key preview): an application event filter hands each
// key press aimed at a control of this window to FormKeyDown before the control gets it, and
// then the characters typed into the history list and the book and chapter lists to their
// filters. A key-down that FormKeyDown consumes does not reach the control, except that the
// character of a consumed Space still goes to a control that takes characters. Enter in an
// open drop-down list only chooses the entry. A key with Alt that no label took reaches no
// control, save Alt+Up and Alt+Down, which open and close a combo box's list.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <optional>

#include "KeyCommands.h"
#include "Maindlg.h"
#include "platform/VirtualKeys.h"

using namespace kivo;

namespace {

class TKeyPreview final : public QObject {
 public:
  explicit TKeyPreview(TForm1* form) : QObject(form), Form(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !watched->isWidgetType()) return false;
    auto* target = static_cast<QWidget*>(watched);
    // A key that its control ignores travels on to the parents and comes by again; only
    // keys the table leaves alone do that, and they run nothing.
    if (!Within(target, Form)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Enter in an open drop-down list is the list's: the list takes it as a shortcut
      // override, chooses and closes, and the key press that follows does nothing more. (The
      // override travels on to the list's parents after the list has closed.)
      if (type == QEvent::ShortcutOverride) {
        if (InOpenList(target)) ListEnter = key->timestamp();
        return false;
      }
      if (ListEnter && *ListEnter == key->timestamp()) {
        ListEnter.reset();
        return !InOpenList(target);
      }
      if (InOpenList(target)) return false;
    }
    if (type == QEvent::ShortcutOverride) return false;
    ListEnter.reset();
    return Preview(target, key);
  }

 private:
  // True inside a drop-down list that is open.
  static bool InOpenList(const QWidget* w) {
    for (; w; w = w->parentWidget())
      if (w->isWindow()) return w->windowType() == Qt::Popup && w->isVisible();
    return false;
  }

  // True when `w` is `ancestor` or lies inside it, the drop-down lists of its combo boxes
  // included; a dialog of the window (the save dialog, a message box) is a window of its own.
  static bool Within(const QWidget* w, const QWidget* ancestor) {
    for (; w; w = w->parentWidget()) {
      if (w == ancestor) return true;
      if (w->isWindow() && w->windowType() != Qt::Popup) return false;
    }
    return false;
  }

  bool Preview(QWidget* target, QKeyEvent* event) {
    const int key = platform::VirtualKeyOf(event->key());
    if (key != platform::VK_NONE) {
      int k = key;
      Form->FormKeyDown(Form, k, event->modifiers());
      if (k == 0 && !(key == platform::VK_SPACE && TakesCharacters(target))) return true;
    }
    // No typing, no search, no move: only a combo box acts on a system key, with its list.
    if (platform::IsSystemKey(event->modifiers()))
      return !((key == platform::VK_UP || key == platform::VK_DOWN) && InComboBox(target));
    return FilterCharacter(target, event->text());
  }

  static bool InComboBox(QWidget* target) { return qobject_cast<QComboBox*>(target) || InOpenList(target); }

  bool TakesCharacters(QWidget* target) const {
    return Within(target, Form->lbxHistory) || qobject_cast<QLineEdit*>(target) != nullptr;
  }

  // The character filters see printable characters; true when the filter swallowed it.
  bool FilterCharacter(QWidget* target, const QString& text) {
    if (text.size() != 1 || !text[0].isPrint()) return false;
    QChar ch = text[0];
    if (Within(target, Form->lbxHistory))
      Form->lbxHistoryKeyPress(Form->lbxHistory, ch);
    else if (Within(target, Form->cmbBook))
      Form->cmbChapterKeyPress(Form->cmbBook, ch);
    else if (Within(target, Form->cmbChapter))
      Form->cmbChapterKeyPress(Form->cmbChapter, ch);
    return ch.isNull();
  }

  TForm1* Form;
  std::optional<quint64> ListEnter;  // time stamp of an Enter that an open list took
};

}  // namespace

void TForm1::InstallKeyHandlers() { qApp->installEventFilter(new TKeyPreview(this)); }

void TForm1::FormKeyDown(QObject*, int& Key, Qt::KeyboardModifiers Shift) {
  KeyWindowState state;
  state.nextEnabled = btnNext->isEnabled();
  state.historyHasCurrent = lbxHistory->currentRow() >= 0;
  state.optionsExpanded = OptionsExpanded;
  state.selectAllEnabled = btnSelectAll->isEnabled();
  state.deselectAllEnabled = btnDeselectAll->isEnabled();
  state.invertEnabled = btnInvertSelection->isEnabled();
  state.saveEnabled = btnSave->isEnabled();
  state.clearEnabled = btnClear->isEnabled();
  const KeyOutcome outcome = ResolveKey(Key, Shift, state);
  if (outcome.consumed) Key = 0;
  switch (outcome.command) {
    case KeyCommand::Next: btnNextClick(); break;
    case KeyCommand::Collapse:
    case KeyCommand::Expand: btnOptionsClick(); break;
    case KeyCommand::DeselectAll: mniDeselectAllClick(); break;
    case KeyCommand::SelectAll: mniSelectAllClick(); break;
    case KeyCommand::Copy: mniCopyClick(); break;
    case KeyCommand::Invert: mniInvertSelectionClick(); break;
    case KeyCommand::Save: mniSaveClick(); break;
    case KeyCommand::Clear: mniClearClick(); break;
    case KeyCommand::Help: btnHelpClick(); break;
    case KeyCommand::None: break;
  }
}

// Letters typed into these lists select nothing; the space passes (it toggles a check).
void TForm1::lbxHistoryKeyPress(QObject*, QChar& Key) {
  if (Key != QLatin1Char(' ')) Key = QChar();
}

void TForm1::cmbChapterKeyPress(QObject*, QChar& Key) {
  if (Key != QLatin1Char(' ')) Key = QChar();
}
