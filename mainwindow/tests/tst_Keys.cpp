// Keyboard commands: every row of the key table with its condition and whether the focused
// control still gets the key, and the character filters of the history list and the two lists.
#include <QCheckBox>
#include <QFileDialog>
#include <QTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <algorithm>

#include "LoadedForm.h"
#include "Random.h"
#include "platform/Help.h"

using namespace kivo;
using namespace kivo::test;

namespace {

// Records the key presses that reach a control (with modifiers, their own keys come first).
class TKeyProbe : public QObject {
 public:
  explicit TKeyProbe(QWidget* control) { control->installEventFilter(this); }
  std::vector<int> Keys;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) Keys.push_back(static_cast<QKeyEvent*>(event)->key());
    return false;
  }
};

// A key as the keyboard sends it: to the window with the focus, where shortcuts come first
// and an open drop-down list takes the keys.
void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  QTest::keyClick(QGuiApplication::focusWindow(), key, modifiers);
}

// The clock the engine seeds its draws from at the first name after a load.
std::time_t TestClock = 0;
std::time_t ReadTestClock() { return TestClock; }

const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
const Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;

struct TKeys : TLoadedForm {
  TKeys() {
    AddNames({"Fourth", "Third", "Second", "First", "Zeroth"});
    F->ebxPageSize->setText("50");
  }
  // Presses a key on the page-size field, which handles Ctrl+A, C and X itself when it
  // gets them; true when the field got the key.
  bool Press(int key, Qt::KeyboardModifiers modifiers = {}) {
    TKeyProbe probe(F->ebxPageSize);
    QTest::keyClick(F->ebxPageSize, Qt::Key(key), modifiers);
    return std::find(probe.Keys.begin(), probe.Keys.end(), key) != probe.Keys.end();
  }
  // Shows the options area and makes the window active; true once it is.
  bool Expand() {
    F->btnOptionsClick();
    F->activateWindow();
    return QTest::qWaitForWindowActive(F);
  }
};

// A fresh start on a book "Alpha" of one chapter and a book "Beta" of none, the window active.
struct TFreshStart {
  TProgramFolder Dir;
  std::unique_ptr<TForms> Forms;
  TForm1* F = nullptr;

  TFreshStart() {
    Dir.Write("a/book.dat", "Alpha\r\n");
    Dir.Write("a/x.kvo", ChapterText("X"));
    Dir.Write("b/book.dat", "Beta\r\n");
    Forms = std::make_unique<TForms>(Dir.Path());
    F = Forms->Main;
    F->activateWindow();
  }
};

}  // namespace

class TKeysTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    ResetSettings();
    SetClipboardText("before");
  }

  void enterGeneratesWhileNextIsEnabled_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Ctrl+Alt+Shift+Enter") << int(Qt::Key_Return)
                                          << (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  }
  void enterGeneratesWhileNextIsEnabled() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    TKeys t;
    QVERIFY(!t.Press(key, modifiers));
    QCOMPARE(t.F->lbxHistory->count(), 6);
    t.F->btnNext->setEnabled(false);
    QVERIFY(!t.Press(key, modifiers));  // consumed all the same
    QCOMPARE(t.F->lbxHistory->count(), 6);
  }

  void spaceTogglesTheCurrentEntryInTheList() {
    TKeys t;
    t.F->lbxHistory->setCurrentRow(2);
    TKeyProbe probe(t.F->lbxHistory);
    QTest::keyClick(t.F->lbxHistory, Qt::Key_Space);
    QCOMPARE(probe.Keys, std::vector<int>{Qt::Key_Space});
    QVERIFY(t.F->lbxHistory->Checked(2));
    QCOMPARE(t.F->CheckedCount, 1);
    QVERIFY(t.F->btnSave->isEnabled() && t.F->btnCopy->isEnabled());
  }

  void spaceWithACurrentEntryIsKeptFromButtons() {
    TKeys t;
    t.F->btnOptionsClick();
    QCheckBox* box = t.F->cbxStatistical;
    const bool before = box->isChecked();
    QTest::keyClick(box, Qt::Key_Space);
    QCOMPARE(box->isChecked(), before);
    // The character still goes to a field that takes characters.
    t.F->ebxPageSize->setText("5");
    t.F->ebxPageSize->setCursorPosition(1);
    QTest::keyClick(t.F->ebxPageSize, Qt::Key_Space, {}, -1);
    QCOMPARE(t.F->ebxPageSize->text(), QString("5 "));
    // Without a current entry the key reaches the button as usual.
    t.F->mniClearClick();
    QTest::keyClick(box, Qt::Key_Space);
    QCOMPARE(box->isChecked(), !before);
  }

  void ctrlUpCollapsesAndCtrlDownExpands() {
    TKeys t;
    QVERIFY(!t.F->OptionsExpanded);
    QVERIFY(!t.Press(Qt::Key_Up, kCtrl));
    QCOMPARE(t.F->height(), 160);
    QVERIFY(!t.Press(Qt::Key_Down, kCtrl));
    QVERIFY(t.F->OptionsExpanded);
    QCOMPARE(t.F->height(), 330);
    QVERIFY(!t.Press(Qt::Key_Down, kCtrlShift));
    QVERIFY(t.F->OptionsExpanded);
    QVERIFY(t.Press(Qt::Key_Up, kCtrlAlt));
    QVERIFY(t.F->OptionsExpanded);
    QVERIFY(!t.Press(Qt::Key_Up, kCtrl));
    QVERIFY(!t.F->OptionsExpanded);
    QCOMPARE(t.F->height(), 160);
  }

  void ctrlAChecksAllAndCtrlShiftAUnchecks() {
    TKeys t;
    QVERIFY(!t.Press(Qt::Key_A, kCtrl));
    QCOMPARE(t.F->CheckedCount, 5);
    QCOMPARE(t.TrueCheckedCount(), 5);
    QVERIFY(t.F->ebxPageSize->selectedText().isEmpty());
    QVERIFY(!t.Press(Qt::Key_A, kCtrlShift));
    QCOMPARE(t.F->CheckedCount, 0);
    QCOMPARE(t.TrueCheckedCount(), 0);
    // Deselect all disabled: Ctrl+Shift+A selects all.
    t.F->btnDeselectAll->setEnabled(false);
    QVERIFY(!t.Press(Qt::Key_A, kCtrlShift));
    QCOMPARE(t.F->CheckedCount, 5);
    // Both disabled: nothing happens, the key is consumed.
    t.F->mniDeselectAllClick();
    t.F->btnSelectAll->setEnabled(false);
    QVERIFY(!t.Press(Qt::Key_A, kCtrl));
    QCOMPARE(t.TrueCheckedCount(), 0);
  }

  void ctrlAltAAndALeaveTheWindowAlone() {
    TKeys t;
    QVERIFY(t.Press(Qt::Key_A, kCtrlAlt));
    QCOMPARE(t.TrueCheckedCount(), 0);
    t.F->ebxPageSize->setText("5");
    t.F->ebxPageSize->setCursorPosition(1);
    QTest::keyClick(t.F->ebxPageSize, Qt::Key_A);
    QCOMPARE(t.F->ebxPageSize->text(), QString("5a"));
    QCOMPARE(t.TrueCheckedCount(), 0);
  }

  void ctrlCCopiesTheCurrentEntryWhateverTheCopyButton() {
    TKeys t;
    t.F->lbxHistory->setCurrentRow(3);
    QVERIFY(!t.F->btnCopy->isEnabled());
    QVERIFY(!t.Press(Qt::Key_C, kCtrl));
    QCOMPARE(ClipboardText(), QString("Third"));
    QCOMPARE(t.F->lblStatus->text(), QString("Copied"));
    t.Toggle(1);
    t.Toggle(4);
    QVERIFY(!t.Press(Qt::Key_C, kCtrlShift));
    QCOMPARE(ClipboardText(), QString("First\r\nFourth"));
  }

  void ctrlIInvertsWhileEnabled() {
    TKeys t;
    t.Toggle(0);
    QVERIFY(!t.Press(Qt::Key_I, kCtrl));
    QCOMPARE(t.F->CheckedCount, 4);
    QCOMPARE(t.Checks(), (std::vector<bool>{false, true, true, true, true}));
    t.F->btnInvertSelection->setEnabled(false);
    QVERIFY(!t.Press(Qt::Key_I, kCtrl));
    QCOMPARE(t.F->CheckedCount, 4);
  }

  void ctrlSSavesWhileEnabled() {
    TKeys t;
    int asked = 0;
    t.F->SaveDialog.Run = [&](QFileDialog&, const TSaveDialogRequest&) {
      ++asked;
      return TSaveDialogAnswer{};
    };
    QVERIFY(!t.Press(Qt::Key_S, kCtrl));
    QCOMPARE(asked, 0);  // nothing checked: btnSave is disabled
    t.Toggle(2);
    QVERIFY(!t.Press(Qt::Key_S, kCtrl));
    QCOMPARE(asked, 1);
  }

  void ctrlXClearsWhileEnabled() {
    TKeys t;
    QVERIFY(!t.Press(Qt::Key_X, kCtrl));
    QCOMPARE(t.F->lbxHistory->count(), 0);
    QCOMPARE(t.F->lblStatus->text(), QString("Cleared"));
    t.F->SetStatus("Saved");
    QVERIFY(!t.Press(Qt::Key_X, kCtrl));  // btnClear is disabled now
    QCOMPARE(t.F->lblStatus->text(), QString("Saved"));
    // Nothing is current after Clear: Ctrl+C copies nothing.
    QVERIFY(!t.Press(Qt::Key_C, kCtrl));
    QCOMPARE(ClipboardText(), QString("before"));
    QCOMPARE(t.F->lblStatus->text(), QString("Saved"));
  }

  void f1ShowsTheAboutLinesAndOpensHelp() {
    TKeys t;
    t.Dir.Write("kivo.hlp", "help");
    THelpRecorder help;
    t.F->ShowInfo("Line one of Elves", "Line two", "The Author");
    t.F->lblInfo2->move(t.F->lblInfo2->x(), 16);
    QVERIFY(!t.Press(Qt::Key_F1, Qt::ShiftModifier | Qt::AltModifier));
    QCOMPARE(t.F->lblInfo1->text(), QString("Kivo 3.4"));
    QCOMPARE(t.F->lblInfo2->y(), 18);
    QVERIFY(!t.F->lblInfo2->font().bold());
    QCOMPARE(help.Commands, std::vector<unsigned>{platform::HELP_FINDER});
  }

  void dialogsOfTheWindowKeepTheirKeys() {
    TKeys t;
    TSaveDialogAnswer answer;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
      if (!edit) return dialog->reject();
      QTest::keyClick(edit, Qt::Key_A, kCtrl);  // selects the field's text, not the names
      QTest::keyClicks(edit, "chosen");
      QTest::keyClick(edit, Qt::Key_Return);    // accepts the dialog, generates nothing
      if (dialog->isVisible()) dialog->reject();
    });
    answer = RunSaveDialog(*t.F->dlgSave, {QFile::decodeName(t.Dir.Path()), "old", 2});
    QVERIFY(answer.Accepted);
    QCOMPARE(QFileInfo(answer.FileName).fileName(), QString("chosen"));
    QCOMPARE(t.F->lbxHistory->count(), 5);
    QCOMPARE(t.TrueCheckedCount(), 0);
  }

  // Enter in an open drop-down list chooses the entry and generates nothing, also when the
  // choice loads a chapter and so enables Generate next; with the list closed it generates.
  void enterInAnOpenListOnlyChooses_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"cmbChapter", "cmbSystem", "cmbDesc", "cmbInitLetter"}) QTest::newRow(name) << name;
  }
  void enterInAnOpenListOnlyChooses() {
    QFETCH(QString, name);
    TKeys t;
    QVERIFY(t.Expand());
    auto* combo = t.F->findChild<TComboBox*>(name);
    QVERIFY(combo);
    if (combo == t.F->cmbChapter) Choose(t.F->cmbBook, "Unbound");  // Generate next is disabled now
    combo->setCurrentIndex(combo->count() - 1);
    const int names = t.F->lbxHistory->count();
    combo->showPopup();
    QVERIFY(combo->view()->isVisible());
    QTest::keyClick(combo->view(), Qt::Key_Home);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QVERIFY(!combo->view()->isVisible());
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(t.F->lbxHistory->count(), names);
    QVERIFY(t.F->Chapter->Loaded && t.F->btnNext->isEnabled());
    QTest::keyClick(combo, Qt::Key_Return);
    QCOMPARE(t.F->lbxHistory->count(), names + 1);
  }

  // A book or chapter chosen from the keyboard leaves the focus on its list, never in the
  // page-size field out of sight below the collapsed window; so does a page of names.
  void focusStaysOnTheListWhileWorkRuns() {
    TFreshStart t;
    TForm1* f = t.F;
    QVERIFY(QTest::qWaitForWindowActive(f));
    QCOMPARE(QApplication::focusWidget(), f->cmbBook);
    QTest::keyClick(f->cmbBook, Qt::Key_Down);
    QCOMPARE(f->cmbBook->currentText(), QString("Alpha"));
    QCOMPARE(QApplication::focusWidget(), f->cmbBook);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
    QCOMPARE(f->ebxPageSize->text(), QString("100"));

    f->cmbChapter->setFocus();
    QTest::keyClick(f->cmbChapter, Qt::Key_Down);
    QVERIFY(f->Chapter->Loaded);
    QCOMPARE(QApplication::focusWidget(), f->cmbChapter);
    f->ebxPageSize->setText("3");
    f->btnStorePageClick();
    QCOMPARE(f->lbxHistory->count(), 3);
    QCOMPARE(QApplication::focusWidget(), f->cmbChapter);
    f->cmbBook->setFocus();
    QTest::keyClick(f->cmbBook, Qt::Key_Down);  // Beta: no chapters
    QCOMPARE(f->cmbBook->currentText(), QString("Beta"));
    QVERIFY(!f->cmbChapter->isEnabled());
    QCOMPARE(QApplication::focusWidget(), f->cmbBook);
  }

  // In the collapsed window the focus never rests on a control below its edge: not by Tab
  // or Shift+Tab, not by a label's Alt+letter, not by staying where it was when the window
  // collapsed (by the key, by the button); expanded, the options area is reachable again.
  void collapsedWindowKeepsTheFocusInSight() {
    TKeys t;  // names in the list, entry 0 current
    TForm1* f = t.F;
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    QStringList outOfSight;
    const auto focus = [&] {
      QWidget* w = QApplication::focusWidget();
      if (!w || !w->isVisible() || !f->rect().contains(QRect(w->mapTo(f, QPoint(0, 0)), w->size())))
        outOfSight << (w ? w->objectName() : QString("no focus"));
      return w;
    };
    // Both ways round the whole Tab chain, from the book list.
    const auto walk = [&] {
      QStringList reached;
      for (Qt::KeyboardModifiers way : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        f->cmbBook->setFocus();
        for (int i = 0; i < 20; ++i) {
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, way);
          if (QWidget* w = focus()) reached << w->objectName();
        }
      }
      reached.sort();
      reached.removeDuplicates();
      return reached;
    };
    const QStringList lists = {"cmbBook", "cmbChapter"};
    QVERIFY(!f->OptionsExpanded);  // as the window started
    QCOMPARE(walk(), lists);
    for (Qt::Key letter : {Qt::Key_S, Qt::Key_R, Qt::Key_L, Qt::Key_F}) {
      QTest::keyClick(f, letter, Qt::AltModifier);
      focus();
    }
    QCOMPARE(outOfSight, QStringList());

    QTest::keyClick(f->cmbChapter, Qt::Key_Down, kCtrl);
    QVERIFY(f->OptionsExpanded);
    QStringList options = lists;
    for (QWidget* w : std::initializer_list<QWidget*>{f->lbxHistory, f->ebxPageSize, f->cmbSystem, f->cmbDesc,
                                                     f->cmbInitLetter, f->cbxStatistical, f->cbxStructural,
                                                     f->cbxPrefix, f->cbxSuffix, f->rbtFit2, f->cbxAutoOptions})
      options << w->objectName();
    options.sort();
    QCOMPARE(walk(), options);

    // Collapsing by the button and by the key moves the focus out of the options area.
    f->ebxPageSize->setFocus();
    QTest::mouseClick(f->btnOptions, Qt::LeftButton);
    QVERIFY(!f->OptionsExpanded);
    QCOMPARE(focus(), f->cmbChapter);
    QTest::mouseClick(f->btnOptions, Qt::LeftButton);
    QVERIFY(f->OptionsExpanded);
    f->lbxHistory->setFocus();
    QCOMPARE(focus(), f->lbxHistory);
    QTest::keyClick(f->lbxHistory, Qt::Key_Up, kCtrl);
    QVERIFY(!f->OptionsExpanded);
    QCOMPARE(focus(), f->cmbChapter);
    // Down and Space no longer move or check an entry out of sight.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(f->lbxHistory->currentRow(), 0);
    QCOMPARE(t.TrueCheckedCount(), 0);
    QCOMPARE(f->CheckedCount, 0);
    QCOMPARE(outOfSight, QStringList());
  }

  // A user who picks a book and a chapter with the keys and then tabs on and types a number
  // changes no page size unseen: the page has the size shown when the window expanded last.
  void typingAfterTheListsChangesNoHiddenPageSize() {
    TFreshStart t;
    TForm1* f = t.F;
    QVERIFY(QTest::qWaitForWindowActive(f));
    QCOMPARE(QApplication::focusWidget(), f->cmbBook);
    QTest::keyClick(f->cmbBook, Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f->cmbChapter);
    QTest::keyClick(f->cmbChapter, Qt::Key_Down);
    QVERIFY(f->Chapter->Loaded);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::mouseClick(f->btnStorePage, Qt::LeftButton);
    QCOMPARE(f->lbxHistory->count(), 100);
    QCOMPARE(f->ebxPageSize->text(), QString("100"));
    t.Forms.reset();  // shut-down writes the settings
    QCOMPARE(ReadSetting("List_Size").toInt(), 100);
  }

  // Tab enters the Fit group at its checked button and leaves it at the next Tab; the arrows
  // move within the group, and the Tab stop follows the check.
  void tabEntersTheFitGroupAtItsCheckedButton() {
    TKeys t;  // the chapter's FIT:2 checked "2"
    TForm1* f = t.F;
    QVERIFY(t.Expand());
    QVERIFY(f->rbtFit2->isChecked());
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
      QTest::keyClick(QApplication::focusWidget(), key, modifiers);
      return QApplication::focusWidget();
    };
    f->cbxSuffix->setFocus();
    QCOMPARE(press(Qt::Key_Tab), f->rbtFit2);
    QCOMPARE(press(Qt::Key_Tab), f->cbxAutoOptions);
    QCOMPARE(press(Qt::Key_Tab, Qt::ShiftModifier), f->rbtFit2);
    QCOMPARE(press(Qt::Key_Up), f->rbtFit1);
    QVERIFY(f->rbtFit1->isChecked());
    QCOMPARE(press(Qt::Key_Tab, Qt::ShiftModifier), f->cbxSuffix);
    QCOMPARE(press(Qt::Key_Tab), f->rbtFit1);
    // Alt+F puts the focus on "0" without checking it; the group is entered at "1" again.
    QTest::keyClick(f, Qt::Key_F, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), f->rbtFit0);
    QVERIFY(f->rbtFit1->isChecked());
    QCOMPARE(press(Qt::Key_Tab), f->cbxAutoOptions);
    QCOMPARE(press(Qt::Key_Tab, Qt::ShiftModifier), f->rbtFit1);
    // A chapter's fit level checked by the program moves the Tab stop too.
    f->rbtFit3->setChecked(true);
    f->cbxSuffix->setFocus();
    QCOMPARE(press(Qt::Key_Tab), f->rbtFit3);
  }

  // Alt+F only gives the "0" button the focus: the chapter's fit level stays checked and the
  // next name is made at it; the arrows then move within the group as usual.
  void altFOnlyFocusesTheFitGroup_data() {
    QTest::addColumn<QString>("chapter");
    QTest::addColumn<int>("level");
    QTest::newRow("Farmsteads") << "Farmsteads" << 1;
    QTest::newRow("Men of the Fjords") << "Men of the Fjords" << 2;
  }
  void altFOnlyFocusesTheFitGroup() {
    QFETCH(QString, chapter);
    QFETCH(int, level);
    TProgramFolder dir;
    dir.CopyFrom(KIVO_SAMPLE_BOOKS);
    TForms forms(dir.Path());
    TForm1* f = forms.Main;
    Random::SetClock(ReadTestClock);
    const auto systemClock = qScopeGuard([] { Random::SetClock(nullptr); });
    QRadioButton* fits[] = {f->rbtFit0, f->rbtFit1, f->rbtFit2, f->rbtFit3};
    Choose(f->cmbBook, "Northern Realms");
    // The first name after a load. Its draws start from the clock: the template's here, the
    // rest where the engine seeds itself after the load.
    const auto firstName = [&](auto make) {
      Random::Seed(std::uint32_t(TestClock));
      make();
      return f->lblName->Bytes();
    };
    const auto atFit = [&](int fit) {
      Choose(f->cmbChapter, chapter);
      fits[fit]->setChecked(true);
      return firstName([f] { f->btnNextClick(); });
    };
    // A clock at which the chapter's level makes another name than level 0.
    QByteArray atLevel;
    for (TestClock = 1; TestClock <= 100; ++TestClock) {
      atLevel = atFit(level);
      if (atFit(0) != atLevel) break;
    }
    QVERIFY2(TestClock <= 100, "fit level 0 makes the same names");

    Choose(f->cmbChapter, chapter);
    QVERIFY(f->Chapter->Loaded && fits[level]->isChecked());
    f->btnOptionsClick();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    f->cbxAutoOptions->setFocus();
    QTest::keyClick(f, Qt::Key_F, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), f->rbtFit0);
    // A click started by the key would have landed once the button is up again.
    QTRY_VERIFY(!f->rbtFit0->isDown());
    QVERIFY(fits[level]->isChecked());
    QCOMPARE(firstName([f] { QTest::keyClick(f->rbtFit0, Qt::Key_Return); }), atLevel);
    QVERIFY(fits[level]->isChecked());
    QCOMPARE(QApplication::focusWidget(), f->rbtFit0);
    QTest::keyClick(f->rbtFit0, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), f->rbtFit1);
  }

  // With Alt held and Ctrl not, a key that no label takes changes nothing: no list selects by
  // it or moves (an open drop-down list neither), the page-size field does not take it, the
  // history list checks nothing, the fit level stays. The labels' letters still move the focus.
  void altKeyThatNoLabelOwnsChangesNothing_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("label");  // the key of the label that moves the focus there, or 0
    QTest::addColumn<bool>("open");  // with the drop-down list open
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    const Qt::KeyboardModifiers alt(Qt::AltModifier);
    const auto row = [](const char* name, const char* control, int label, bool open, Qt::Key key,
                        Qt::KeyboardModifiers modifiers) {
      QTest::newRow(name) << QString(control) << label << open << int(key) << modifiers;
    };
    row("RPG stats, Alt+W", "cmbSystem", Qt::Key_R, false, Qt::Key_W, alt);
    row("RPG stats, Alt+Shift+W", "cmbSystem", Qt::Key_R, false, Qt::Key_W, alt | Qt::ShiftModifier);
    row("RPG stats open, Alt+W", "cmbSystem", Qt::Key_R, true, Qt::Key_W, alt);
    row("Lines, Alt+N", "cmbDesc", Qt::Key_L, false, Qt::Key_N, alt);
    row("Lines, Alt+5", "cmbDesc", Qt::Key_L, false, Qt::Key_5, alt);
    row("Initial letter, Alt+I", "cmbInitLetter", 0, false, Qt::Key_I, alt);
    row("Initial letter open, Alt+I", "cmbInitLetter", 0, true, Qt::Key_I, alt);
    row("List size, Alt+X", "ebxPageSize", Qt::Key_S, false, Qt::Key_X, alt);
    row("List size, Alt+5", "ebxPageSize", Qt::Key_S, false, Qt::Key_5, alt);
    row("List size, Alt+Space", "ebxPageSize", Qt::Key_S, false, Qt::Key_Space, alt);
    row("history, Alt+T", "lbxHistory", 0, false, Qt::Key_T, alt);
    row("history, Alt+Space", "lbxHistory", 0, false, Qt::Key_Space, alt);
    row("RPG stats, Alt+Home", "cmbSystem", Qt::Key_R, false, Qt::Key_Home, alt);
    row("Lines, Alt+PageDown", "cmbDesc", Qt::Key_L, false, Qt::Key_PageDown, alt);
    row("history, Alt+Down", "lbxHistory", 0, false, Qt::Key_Down, alt);
    row("fit level, Alt+Down", "rbtFit2", 0, false, Qt::Key_Down, alt);
  }
  void altKeyThatNoLabelOwnsChangesNothing() {
    QFETCH(QString, control);
    QFETCH(int, label);
    QFETCH(bool, open);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    TKeys t;  // names in the history, entry 0 current
    TForm1* f = t.F;
    f->ebxPageSize->setText("100");
    QVERIFY(t.Expand());
    QVERIFY(f->cmbInitLetter->findText("I") > 0);
    auto* target = f->findChild<QWidget*>(control);
    QVERIFY(target);
    if (label)
      PressKey(Qt::Key(label), Qt::AltModifier);
    else
      target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);
    auto* combo = qobject_cast<QComboBox*>(target);
    if (open) {
      PressKey(Qt::Key_Down, Qt::AltModifier);
      QVERIFY(combo->view()->isVisible());
    }
    const QStringList before = WindowState(f);
    const int listed = open ? combo->view()->currentIndex().row() : -1;

    PressKey(Qt::Key(key), modifiers);
    if (open) {
      QVERIFY(combo->view()->isVisible());
      QCOMPARE(combo->view()->currentIndex().row(), listed);
      PressKey(Qt::Key_Down, Qt::AltModifier);
      QVERIFY(!combo->view()->isVisible());
    }
    QCOMPARE(QApplication::focusWidget(), target);
    QCOMPARE(WindowState(f), before);
    // Leaving the page-size field checks its text.
    PressKey(Qt::Key_F, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), f->rbtFit0);
    QCOMPARE(WindowState(f), before);
  }

  // Alt+Up and Alt+Down each open and close a list, choosing nothing.
  void altUpAndAltDownOpenAndCloseTheLists_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"cmbBook", "cmbChapter", "cmbSystem", "cmbDesc", "cmbInitLetter"})
      QTest::newRow(name) << name;
  }
  void altUpAndAltDownOpenAndCloseTheLists() {
    QFETCH(QString, name);
    TKeys t;
    TForm1* f = t.F;
    QVERIFY(t.Expand());
    auto* combo = f->findChild<TComboBox*>(name);
    QVERIFY(combo);
    combo->setFocus();
    const QStringList before = WindowState(f);
    for (Qt::Key opening : {Qt::Key_Up, Qt::Key_Down}) {
      for (Qt::Key closing : {Qt::Key_Up, Qt::Key_Down}) {
        PressKey(opening, Qt::AltModifier);
        QVERIFY(combo->view()->isVisible());
        PressKey(closing, Qt::AltModifier);
        QVERIFY(!combo->view()->isVisible());
        QCOMPARE(QApplication::focusWidget(), combo);
      }
    }
    QCOMPARE(WindowState(f), before);
  }

  // Keys without Alt type as before. AltGr characters are typing too: Qt on X11 reports AltGr
  // as the group switch, not as Alt; Windows reports it as Ctrl+Alt.
  void typingWithoutAltActs_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("shown");
    QTest::newRow("RPG stats, W") << "cmbSystem" << int(Qt::Key_W) << Qt::KeyboardModifiers() << "WH Fantasy";
    QTest::newRow("Lines, N") << "cmbDesc" << int(Qt::Key_N) << Qt::KeyboardModifiers() << "None";
    QTest::newRow("Initial letter, I") << "cmbInitLetter" << int(Qt::Key_I) << Qt::KeyboardModifiers() << "I";
    QTest::newRow("List size, 5") << "ebxPageSize" << int(Qt::Key_5) << Qt::KeyboardModifiers() << "1005";
    QTest::newRow("List size, AltGr+Q on X11") << "ebxPageSize" << int(Qt::Key_At)
                                               << Qt::KeyboardModifiers(Qt::GroupSwitchModifier) << "100@";
    QTest::newRow("List size, AltGr+Q on Windows") << "ebxPageSize" << int(Qt::Key_At)
                                                   << (Qt::ControlModifier | Qt::AltModifier) << "100@";
  }
  void typingWithoutAltActs() {
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, shown);
    TKeys t;
    TForm1* f = t.F;
    f->ebxPageSize->setText("100");
    QVERIFY(t.Expand());
    auto* target = f->findChild<QWidget*>(control);
    QVERIFY(target);
    target->setFocus();
    PressKey(Qt::Key(key), modifiers);
    auto* combo = qobject_cast<QComboBox*>(target);
    QCOMPARE(combo ? combo->currentText() : f->ebxPageSize->text(), shown);
  }

  void lettersSelectNothingInTheLists() {
    TKeys t;
    t.F->lbxHistory->setCurrentRow(0);
    TKeyProbe listProbe(t.F->lbxHistory);
    QTest::keyClick(t.F->lbxHistory, Qt::Key_T);  // "Third" would be found
    QTest::keyClick(t.F->lbxHistory, Qt::Key_F);
    QCOMPARE(t.F->lbxHistory->currentRow(), 0);
    QVERIFY(listProbe.Keys.empty());

    for (TComboBox* combo : {t.F->cmbBook, t.F->cmbChapter}) {
      const int index = combo->currentIndex();
      const QString text = combo->currentText();
      QVERIFY(!text.isEmpty());
      combo->setCurrentIndex(-1);
      TKeyProbe probe(combo);
      QTest::keyClick(combo, text[0].toLatin1());
      QCOMPARE(combo->currentIndex(), -1);
      QVERIFY(probe.Keys.empty());
      combo->setCurrentIndex(index);
    }
    // Other lists still search by letter.
    QVERIFY(t.F->cmbInitLetter->count() > 1);
    t.F->cmbInitLetter->setCurrentIndex(0);
    QTest::keyClick(t.F->cmbInitLetter, t.F->cmbInitLetter->itemText(1)[0].toLatin1());
    QCOMPARE(t.F->cmbInitLetter->currentIndex(), 1);
  }
};

KIVO_TEST_MAIN(TKeysTest)
#include "tst_Keys.moc"
