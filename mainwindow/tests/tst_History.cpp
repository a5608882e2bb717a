// The history list and the clipboard: checked count, copy commands, list commands.
#include "LoadedForm.h"

using namespace kivo::test;

namespace {

// Added oldest first; since the list holds the newest first, row n ends up holding the name for n,
// row 0 "Zeroth" and row 5 "Fifth".
const std::vector<QByteArray> kSix = {"Fifth", "Fourth", "Third", "Second", "First", "Zeroth"};

// Save and copy are enabled together, and only while some entry is checked.
void ExpectSaveAndCopy(TForm1* f, bool enabled) {
  QCOMPARE(f->btnSave->isEnabled(), enabled);
  QCOMPARE(f->btnCopy->isEnabled(), enabled);
}

// A user's double click: press and release, then the second press that the system reports
// as a double click, and its release.
void DoubleClick(QListWidget* list, QPoint at) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

class THistoryTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    ResetSettings();
    // Copies are detected by the clipboard no longer holding this text.
    SetClipboardText("before");
  }

  void userChecksKeepTheCountAndTheButtons() {
    TLoadedForm t;
    t.AddNames(kSix);
    ExpectSaveAndCopy(t.F, false);
    // Checking row 4 and unchecking row 2 in between leaves the count at one.
    t.Toggle(2);
    QCOMPARE(t.F->CheckedCount, 1);
    ExpectSaveAndCopy(t.F, true);
    t.Toggle(4);
    t.Toggle(2);
    QCOMPARE(t.F->CheckedCount, 1);
    ExpectSaveAndCopy(t.F, true);
    t.Toggle(4);
    QCOMPARE(t.F->CheckedCount, 0);
    ExpectSaveAndCopy(t.F, false);
  }

  void clickingACheckBoxCountsIt() {
    TLoadedForm t;
    t.AddNames(kSix);
    // Expands the options so that the list is on the window and can be clicked.
    t.F->btnOptionsClick();
    QListWidget* list = t.F->lbxHistory;
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.rect = list->visualItemRect(list->item(4));
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    // Clicks the centre of the style's check indicator for row 4, so that the box is hit and not
    // only the text.
    const QPoint box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box);
    QVERIFY(list->item(4)->checkState() == Qt::Checked);
    // A click on the box also makes the entry current and puts its name into the label.
    QCOMPARE(list->currentRow(), 4);
    QCOMPARE(t.F->CheckedCount, 1);
    ExpectSaveAndCopy(t.F, true);
    QCOMPARE(t.F->lblName->Bytes(), QByteArray("Fourth"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box);
    QVERIFY(list->item(4)->checkState() == Qt::Unchecked);
    QCOMPARE(t.F->CheckedCount, 0);
    ExpectSaveAndCopy(t.F, false);
  }

  void copiesTheCheckedNamesNewestFirst_data() {
    QTest::addColumn<std::vector<int>>("checked");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("expected");
    // Checked rows are copied top to bottom, newest first, whatever order they were checked in: 5,
    // 0, 2 gives rows 0, 2, 5.
    QTest::newRow("0, 2 and 5") << std::vector<int>{5, 0, 2} << 3 << "Zeroth\r\nSecond\r\nFifth";
    QTest::newRow("one") << std::vector<int>{1} << 4 << "First";
    // With nothing checked, the current entry is copied alone.
    QTest::newRow("none: the current entry") << std::vector<int>{} << 3 << "Third";
  }
  void copiesTheCheckedNamesNewestFirst() {
    QFETCH(std::vector<int>, checked);
    QFETCH(int, current);
    QFETCH(QString, expected);
    TLoadedForm t;
    t.AddNames(kSix);
    for (int row : checked) t.Toggle(row);
    t.F->lbxHistory->setCurrentRow(current);
    t.F->mniCopyClick();
    QCOMPARE(ClipboardText(), expected);
    QCOMPARE(t.F->lblStatus->text(), QString("Copied"));
  }

  // Without checks and without a current entry, neither the clipboard nor the status line changes.
  void copyWithoutChecksAndWithoutCurrentEntryDoesNothing() {
    TLoadedForm t;
    t.F->SetStatus("Chapter loaded");
    t.F->mniCopyClick();  // before the first name
    QCOMPARE(ClipboardText(), QString("before"));
    QCOMPARE(t.F->lblStatus->text(), QString("Chapter loaded"));
    t.AddNames(kSix);
    t.F->lbxHistory->setCurrentRow(-1);
    t.F->mniCopyClick();
    QCOMPARE(ClipboardText(), QString("before"));
    QCOMPARE(t.F->lblStatus->text(), QString("Chapter loaded"));
  }

  // The clipboard gets text decoded from the stored name bytes, newest first, joined by CRLF.
  void clipboardGetsTheNamesDecoded() {
    TLoadedForm t;
    t.AddNames({"\xC9lan", "Ka\x9A" "a"});
    t.F->mniSelectAllClick();
    t.F->mniCopyClick();
    QCOMPARE(ClipboardText(), QString::fromUtf8("Kaša\r\nÉlan"));
  }

  // With nothing checked, a double click copies the clicked entry; once entries are checked, it
  // copies those instead.
  void doubleClickCopiesCheckedOrTheClickedEntry() {
    TLoadedForm t;
    t.AddNames(kSix);
    t.F->btnOptionsClick();  // expanded: the list is on the window
    QListWidget* list = t.F->lbxHistory;
    const QPoint third = list->visualItemRect(list->item(3)).center();
    DoubleClick(list, third);
    QCOMPARE(list->currentRow(), 3);
    QCOMPARE(ClipboardText(), QString("Third"));
    QCOMPARE(t.F->lblStatus->text(), QString("Copied"));
    t.Toggle(0);
    t.Toggle(5);
    DoubleClick(list, third);
    QCOMPARE(ClipboardText(), QString("Zeroth\r\nFifth"));
  }

  // Making an entry current puts its name into the label, even while the information panel hides
  // the label.
  void clickingAnEntryPutsItIntoTheNameLabel() {
    TLoadedForm t;
    t.AddNames(kSix);
    t.F->lbxHistory->setCurrentRow(2);
    QCOMPARE(t.F->lblName->Bytes(), QByteArray("Second"));
    QVERIFY(!t.F->lblName->isHidden());
    // Behind the information panel the label changes out of sight.
    t.F->ShowInfo("a", "b", "c");
    t.F->lbxHistory->setCurrentRow(4);
    QCOMPARE(t.F->lblName->Bytes(), QByteArray("Fourth"));
    QVERIFY(t.F->lblName->isHidden());
    QVERIFY(!t.F->pnlInfo->isHidden());
  }

  // While the information panel hides the name, a double click on the label copies nothing and
  // leaves the status line.
  void doubleClickOnTheNameLabelCopiesWhileShown() {
    TLoadedForm t;
    t.AddNames({"\xC6rin"});
    t.F->lblNameDblClick();
    QCOMPARE(ClipboardText(), QString::fromUtf8("Ærin"));
    QCOMPARE(t.F->lblStatus->text(), QString("Copied"));
    SetClipboardText("before");
    t.F->SetStatus("Saved");
    t.F->ShowInfo("a", "b", "c");
    t.F->lblNameDblClick();
    QCOMPARE(ClipboardText(), QString("before"));
    QCOMPARE(t.F->lblStatus->text(), QString("Saved"));
  }

  // TrueCheckedCount counts the check states in the list itself, so the kept count is checked
  // against them.
  void invertTwice() {
    TLoadedForm t;
    t.AddNames(kSix);
    t.F->mniInvertSelectionClick();
    QCOMPARE(t.F->CheckedCount, 6);
    QCOMPARE(t.TrueCheckedCount(), 6);
    ExpectSaveAndCopy(t.F, true);
    t.F->mniInvertSelectionClick();
    QCOMPARE(t.F->CheckedCount, 0);
    QCOMPARE(t.TrueCheckedCount(), 0);
    ExpectSaveAndCopy(t.F, false);
    t.Toggle(1);
    // Only row 1 was checked, so inverting leaves five checked.
    t.F->mniInvertSelectionClick();
    QCOMPARE(t.F->CheckedCount, 5);
    QCOMPARE(t.Checks(), (std::vector<bool>{true, false, true, true, true, true}));
  }

  void selectAllThenUncheckByHand() {
    TLoadedForm t;
    t.AddNames({"A", "B", "C"});
    t.F->mniSelectAllClick();
    QCOMPARE(t.F->CheckedCount, 3);  // the check handler did not count the checks again
    ExpectSaveAndCopy(t.F, true);
    t.Toggle(1);
    QCOMPARE(t.F->CheckedCount, 2);
    ExpectSaveAndCopy(t.F, true);
    t.Toggle(0);
    t.Toggle(2);
    QCOMPARE(t.F->CheckedCount, 0);
    ExpectSaveAndCopy(t.F, false);
  }

  // After unchecking all, one check counts from zero again.
  void deselectAll() {
    TLoadedForm t;
    t.AddNames({"A", "B", "C"});
    t.Toggle(0);
    t.Toggle(2);
    t.F->mniDeselectAllClick();
    QCOMPARE(t.F->CheckedCount, 0);
    QCOMPARE(t.TrueCheckedCount(), 0);
    ExpectSaveAndCopy(t.F, false);
    t.Toggle(1);
    QCOMPARE(t.F->CheckedCount, 1);
  }

  // Clearing empties the list but keeps the name in the label and the chapter's own history.
  void clearKeepsTheNameAndTheChaptersHistory() {
    TLoadedForm t;
    t.F->btnNextClick();
    t.F->btnNextClick();
    const QByteArray newest = t.F->lbxHistory->NameBytes(0);
    // Checking row 1 also makes it current, so the label then holds that entry's name.
    t.Toggle(1);
    const QByteArray last = t.F->lblName->Bytes();
    QCOMPARE(last, t.F->lbxHistory->NameBytes(1));
    t.F->mniClearClick();
    QCOMPARE(t.F->lbxHistory->count(), 0);
    QCOMPARE(t.F->CheckedCount, 0);
    // Unlike a chapter change, clearing leaves the list enabled and disables only the buttons.
    QVERIFY(t.F->lbxHistory->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{t.F->btnSave, t.F->btnCopy, t.F->btnClear, t.F->btnSelectAll,
                                                     t.F->btnInvertSelection, t.F->btnDeselectAll})
      QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QCOMPARE(t.F->lblStatus->text(), QString("Cleared"));
    QCOMPARE(t.F->lblName->Bytes(), last);
    QCOMPARE(QByteArray::fromStdString(t.F->Chapter->GetHistoryName(0)), newest);
    // Nothing is current any more: copying does nothing.
    t.F->mniCopyClick();
    QCOMPARE(ClipboardText(), QString("before"));
    QCOMPARE(t.F->lblStatus->text(), QString("Cleared"));
  }
};

KIVO_TEST_MAIN(THistoryTest)
#include "tst_History.moc"
