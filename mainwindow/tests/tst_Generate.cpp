// Generating names: one name and its log, a page of names, the page-size check,
// hints in the status line and the program help.
#include <sys/stat.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>
#include <optional>

#include "TestSupport.h"
#include "platform/Help.h"

using namespace kivo::test;

namespace {
// Builds a program folder holding one chapter file, opens the forms on it and chooses that book
// and chapter, so each test starts with a loaded chapter to generate from.
struct TLoaded {
  TProgramFolder Dir;
  std::unique_ptr<TForms> Forms;
  TForm1* F = nullptr;
  TLoaded() {
    Dir.Write("elves.kvo", ChapterText("Elves", "STRUCTGEN STATGEN FIT:1"));
    Forms = std::make_unique<TForms>(Dir.Path());
    F = Forms->Main;
    Choose(F->cmbBook, "Unbound");
    Choose(F->cmbChapter, "Elves");
  }
};

// A file that cannot be opened gives an empty array, so a missing log and an empty log compare
// alike.
QByteArray FileBytes(const QByteArray& path) {
  QFile f(QFile::decodeName(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Child processes of this one, running or ended but not yet collected.
int ChildProcesses() {
  // Counts the entries under /proc whose parent field is this process, so a child that has ended
  // but not been reaped still counts.
  int children = 0;
  const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    // Directories without a stat file give an empty array; the size check on the fields below then
    // skips them.
    const QByteArray stat = FileBytes("/proc/" + QFile::encodeName(entry) + "/stat");
    // pid (name) state ppid ...: the name may hold spaces and parentheses.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // After the last ')' and the space that follows it, field 0 is the state and field 1 the
    // parent pid; for "42 (a) b) S 7 ..." the fields begin "S", "7".
    if (fields.size() > 1 && fields[1] == self) ++children;
  }
  return children;
}
}  // namespace

class TGenerateTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { ResetSettings(); }

  // One name goes to the label and becomes row 0 of the history and of the chapter's own history,
  // while the log file replaces the old log text in the log window.
  void oneNameReplacesTheLog() {
    TLoaded t;
    QVERIFY(t.F->Chapter->Loaded);
    t.Forms->Log->mmoLogText->setPlainText("old text");
    t.F->btnNextClick();
    const QByteArray name = t.F->lblName->Bytes();
    QVERIFY(!name.isEmpty());
    QVERIFY(t.F->lblName->isVisible() && !t.F->pnlInfo->isVisible());
    QCOMPARE(t.F->lbxHistory->count(), 1);
    QCOMPARE(t.F->lbxHistory->NameBytes(0), name);
    QCOMPARE(t.F->lbxHistory->currentRow(), 0);
    QCOMPARE(QByteArray::fromStdString(t.F->Chapter->GetHistoryName(0)), name);
    const QByteArray log = FileBytes(t.F->ProgramDir + "!kvo_log.txt");
    QVERIFY(!log.isEmpty());
    // The window shows only the first 16384 bytes of the log file, decoded and with CRLF turned
    // into LF.
    QCOMPARE(t.Forms->Log->mmoLogText->toPlainText(), kivo::platform::FromAnsi(log.left(16384)).replace("\r\n", "\n"));
    for (QWidget* w : std::initializer_list<QWidget*>{t.F->lbxHistory, t.F->btnClear, t.F->btnSelectAll,
                                                     t.F->btnInvertSelection, t.F->btnDeselectAll})
      QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    // Save and copy stay disabled because no entry is checked yet.
    QVERIFY(!t.F->btnSave->isEnabled() && !t.F->btnCopy->isEnabled());
    // The next name takes row 0 and pushes the earlier one down to row 1: the list holds the
    // newest first.
    t.F->btnNextClick();
    QCOMPARE(t.F->lbxHistory->count(), 2);
    QCOMPARE(t.F->lbxHistory->NameBytes(1), name);
  }

  // A named pipe at the log's name: the name comes all the same, nothing waits, and the log
  // window shows that there is no log.
  void oneNameWithANamedPipeAsTheLog() {
    TLoaded t;
    const QByteArray pipe = t.Dir.MakePipe("!kvo_log.txt");
    TPipeWatch watch({pipe}, std::chrono::seconds(5));  // frees a writer or reader stuck on the pipe
    t.Forms->Log->mmoLogText->setPlainText("old text");
    t.F->btnNextClick();
    // Stop returns false only when the watch never had to free a reader or writer stuck on the
    // pipe.
    QVERIFY2(!watch.Stop(), "the log waited on a named pipe");
    QVERIFY(!t.F->lblName->Bytes().isEmpty());
    QCOMPARE(t.F->lbxHistory->count(), 1);
    QCOMPARE(t.Forms->Log->mmoLogText->toPlainText(), QString());
  }

  // When this name's log cannot be written whole, the log window shows no log: not an older
  // log that Kivo may not replace, nor the beginning of one cut off by a full disk. The next
  // name whose log is written shows it again.
  void oneNameWhoseLogCannotBeWritten_data() {
    // Each row either makes the old log unwritable or caps how far a file may grow.
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("room");  // bytes a file may grow to; -1 for no limit
    QTest::newRow("a log Kivo may not replace") << true << -1;
    QTest::newRow("a full disk") << false << 0;
    QTest::newRow("a disk that fills up during the log") << false << 40;
  }
  // The old log has a known content, so that a read-only row can show it was left untouched.
  void oneNameWhoseLogCannotBeWritten() {
    QFETCH(bool, readOnly);
    QFETCH(int, room);
    TLoaded t;
    const QByteArray old = "Kivo log file\r\n\r\nTEMPLATE:\t2\r\n\r\n-> Oldname";
    t.Dir.Write("!kvo_log.txt", old);
    const QByteArray path = t.F->ProgramDir + "!kvo_log.txt";
    // The mode alone is not enough; the bound file modes below must also make the file unwritable,
    // and the check before generating makes sure of that.
    if (readOnly) QVERIFY(chmod(path.constData(), 0444) == 0);
    t.Forms->Log->mmoLogText->setPlainText("old text");
    {
      std::optional<TFileModesBind> modes;
      std::optional<TFileSizeLimit> limit;
      if (readOnly) modes.emplace();
      if (room >= 0) limit.emplace(room);
      QVERIFY2(!readOnly || !TFileModesBind::Writable(path), "the file can be written all the same here");
      t.F->btnNextClick();
    }
    QVERIFY(!t.F->lblName->Bytes().isEmpty());
    QCOMPARE(t.F->lbxHistory->count(), 1);
    QCOMPARE(t.Forms->Log->mmoLogText->toPlainText(), QString());
    const QByteArray left = FileBytes(path);
    if (readOnly)
      QCOMPARE(left, old);
    else
      QCOMPARE(left.size(), room);  // what the disk took of the new log

    // Once the file is writable again, the next name's log must end with its own line, and the
    // window must show the whole log.
    if (readOnly) QVERIFY(chmod(path.constData(), 0644) == 0);
    t.F->btnNextClick();
    const QByteArray log = FileBytes(path);
    QVERIFY(log.endsWith("\r\n-> " + t.F->lblName->Bytes()));
    QCOMPARE(t.Forms->Log->mmoLogText->toPlainText(), kivo::platform::FromAnsi(log).replace("\r\n", "\n"));
  }

  void logShowsItsBeginningOnly() {
    TLoaded t;
    // 20004 bytes: only the first 16384 reach the window, so the tail never shows.
    t.Dir.Write("!kvo_log.txt", QByteArray(20000, 'x') + "tail");
    t.F->ShowLog();
    QCOMPARE(t.Forms->Log->mmoLogText->toPlainText(), QString(16384, 'x'));
    // A NUL byte ends the text shown, so "hidden" is left out.
    t.Dir.Write("!kvo_log.txt", QByteArray("head\0hidden", 11));
    t.F->ShowLog();
    QCOMPARE(t.Forms->Log->mmoLogText->toPlainText(), QString("head"));
    // With no log file left, the window is emptied rather than keeping the last text.
    QFile::remove(QFile::decodeName(t.F->ProgramDir + "!kvo_log.txt"));
    t.F->ShowLog();
    QCOMPARE(t.Forms->Log->mmoLogText->toPlainText(), QString());
  }

  // One name first, so the page adds to an existing history and the result is 1 + 50 entries.
  void pageOfNames() {
    TLoaded t;
    t.F->btnNextClick();
    t.Forms->Log->mmoLogText->setPlainText("unchanged");
    t.F->ebxPageSize->setText("50");
    std::vector<int> gauge;
    // Records every value the gauge takes, so the steps of the page can be checked after it is
    // done.
    connect(t.F->ggeProgress, &QProgressBar::valueChanged, [&gauge](int v) { gauge.push_back(v); });
    QVERIFY(!t.F->OptionsExpanded);
    t.F->btnStorePageClick();
    QCOMPARE(t.F->lbxHistory->count(), 51);
    for (int i = 0; i < 51; ++i)
      QCOMPARE(t.F->lbxHistory->NameBytes(i), QByteArray::fromStdString(t.F->Chapter->GetHistoryName(i)));
    QCOMPARE(t.F->lbxHistory->currentRow(), 0);
    QCOMPARE(t.F->lblName->Bytes(), t.F->lbxHistory->NameBytes(0));
    QCOMPARE(t.F->lblStatus->text(), QString("Generated 50"));
    // A page of names does not touch the log window.
    QCOMPARE(t.Forms->Log->mmoLogText->toPlainText(), QString("unchanged"));
    // A page expands the options, which sets the window height to 330.
    QVERIFY(t.F->OptionsExpanded);
    QCOMPARE(t.F->height(), 330);
    QCOMPARE(t.F->ggeProgress->maximum(), 50);
    // Values set before the page, such as a reset, may come first; only the last 50 are checked.
    QVERIFY(gauge.size() >= 50);
    for (int i = 0; i < 50; ++i) QCOMPARE(gauge[gauge.size() - 50 + i], i + 1);  // one step per name
    QVERIFY(!t.F->pnlGaugeHolder->isVisible());
    for (QWidget* w : std::initializer_list<QWidget*>{t.F->btnStorePage, t.F->btnNext, t.F->cmbBook, t.F->cmbChapter,
                                                     t.F->lbxHistory, t.F->btnClear, t.F->btnSelectAll})
      QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(!t.F->btnSave->isEnabled());
    t.F->btnStorePageClick();  // expanded stays expanded
    QVERIFY(t.F->OptionsExpanded);
    QCOMPARE(t.F->lbxHistory->count(), 101);
  }

  // A page size of 1 is raised to 2 before any name is made, so two names come, not one.
  void pageSizeIsCheckedFirst() {
    TLoaded t;
    t.F->ebxPageSize->setText("1");
    t.F->btnStorePageClick();
    QCOMPARE(t.F->lbxHistory->count(), 2);
    QCOMPARE(t.F->lblStatus->text(), QString("Generated 2"));
  }

  // Choosing the chapter again, even the one already loaded, empties the list and the checked
  // count and disables the list.
  void chapterChangeEmptiesTheList() {
    TLoaded t;
    t.F->btnNextClick();
    t.F->btnNextClick();
    Choose(t.F->cmbChapter, "Elves");
    QCOMPARE(t.F->lbxHistory->count(), 0);
    QCOMPARE(t.F->CheckedCount, 0);
    QVERIFY(!t.F->lbxHistory->isEnabled() && !t.F->btnClear->isEnabled());
  }

  void initialLetterGoesWithTheName() {
    TLoaded t;
    Choose(t.F->cmbInitLetter, "K");
    for (int i = 0; i < 5; ++i) {
      t.F->btnNextClick();
      QVERIFY2(t.F->lblName->Bytes().startsWith('K'), t.F->lblName->Bytes().constData());
    }
  }

  // Without a chosen chapter, neither the next button nor the page button adds anything or shows
  // the name.
  void nothingBeforeAChapterLoads() {
    TProgramFolder dir;
    dir.Write("c.kvo", ChapterText("C"));
    TForms forms(dir.Path());
    forms.Main->btnNextClick();
    forms.Main->btnStorePageClick();
    QCOMPARE(forms.Main->lbxHistory->count(), 0);
    QVERIFY(!forms.Main->lblName->isVisible());
  }

  void pageSizeCheck_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("checked");
    // Empty, zero or non-numeric text gives 50; values below 2 become 2 (so "-5" gives "2");
    // values above 1000 become 1000 (so "1001" gives "1000").
    const char* rows[][2] = {{"", "50"},   {"0", "50"},     {"abc", "50"},  {"1", "2"},       {"-5", "2"},
                             {"2", "2"},   {"300", "300"},  {"1000", "1000"}, {"1001", "1000"}, {"5000", "1000"}};
    // An empty text cannot name a row, so that row is named "empty".
    for (auto& row : rows) QTest::newRow(row[0][0] ? row[0] : "empty") << QString(row[0]) << QString(row[1]);
  }
  void pageSizeCheck() {
    QFETCH(QString, text);
    QFETCH(QString, checked);
    TProgramFolder dir;
    TForms forms(dir.Path());
    forms.Main->ebxPageSize->setText(text);
    forms.Main->ebxPageSizeExit();
    QCOMPARE(forms.Main->ebxPageSize->text(), checked);
    // The page button's hint follows the checked value, for example "Generate 300".
    QCOMPARE(kivo::HintOf(forms.Main->btnStorePage), "Generate " + checked);
  }

  void pageSizeFieldTakesFourTypedCharacters() {
    TProgramFolder dir;
    TForms forms(dir.Path());
    forms.Main->ebxPageSize->clear();
    // Typing stops at four characters, so "123456" leaves "1234".
    QTest::keyClicks(forms.Main->ebxPageSize, "123456");
    QCOMPARE(forms.Main->ebxPageSize->text(), QString("1234"));
  }

  void hintsInTheStatusLine() {
    TLoaded t;
    TForm1* f = t.F;
    // Left unchecked until something runs the page-size check; showing a hint does so below.
    f->ebxPageSize->setText("5000");
    QTest::mouseMove(f, QPoint(200, 152));  // the face: no hint, status stays
    QCOMPARE(f->lblStatus->text(), QString("Chapter loaded"));
    f->btnNext->setEnabled(false);
    // Disabled controls still show their hint.
    QTest::mouseMove(f, QPoint(350, 140));  // the disabled btnNext
    QCOMPARE(f->lblStatus->text(), QString("Generate next"));
    QCOMPARE(f->ebxPageSize->text(), QString("1000"));  // the hint ran the page-size check
    // The hint also sizes the status label, whose right edge lands at x = 330.
    QCOMPARE(f->lblStatus->geometry().right(), 330);
    // Leaving a control that showed a hint empties the status line; earlier, when no hint had been
    // shown, the status stayed.
    QTest::mouseMove(f, QPoint(200, 152));
    QCOMPARE(f->lblStatus->text(), QString());
    f->SetStatus("Chapter loaded");
    QTest::mouseMove(f, QPoint(210, 153));
    QCOMPARE(f->lblStatus->text(), QString("Chapter loaded"));
    QTest::mouseMove(f, QPoint(40, 70));  // cmbBook
    QCOMPARE(f->lblStatus->text(), QString("Book"));
  }

  // Without a help file, help shows the about text in the information panel and reports that
  // kivo.hlp cannot be opened.
  void helpShowsAboutAndSaysWhenTheFileCannotBeOpened() {
    TLoaded t;
    QCOMPARE(t.F->lblInfo1->text(), QString("Line one of Elves"));
    QString message;
    AnswerNextMessageBox(&message);
    t.F->btnHelpClick();
    QCOMPARE(t.F->lblInfo1->text(), QString("Kivo 3.4"));
    QCOMPARE(t.F->lblInfo2->y(), 18);
    QVERIFY(!t.F->lblInfo2->font().bold());
    QVERIFY2(message.contains("kivo.hlp"), qPrintable(message));

    // The help file is written in capitals, while help is asked for under the lower-case name.
    t.Dir.Write("KIVO.HLP", "help");
    THelpRecorder help;
    t.F->btnHelpClick();
    QCOMPARE(help.Commands, std::vector<unsigned>{kivo::platform::HELP_FINDER});
    // The call gets the lower-case name, but the file opened is the one on disk with its own case.
    QCOMPARE(help.Files.back(), t.F->ProgramDir + "kivo.hlp");
    QCOMPARE(help.Opened, std::vector<QString>{QFile::decodeName(t.F->ProgramDir + "KIVO.HLP")});
    // Releasing help closes nothing and asks nothing.
    QVERIFY(kivo::platform::WinHelp(t.F, "missing.hlp", kivo::platform::HELP_QUIT, 0));
    QCOMPARE(help.Opened.size(), size_t(1));
    // A help file that nothing on the desktop opens is reported too.
    kivo::platform::SetHelpOpener([](const QString&) { return false; });
    message.clear();
    AnswerNextMessageBox(&message);
    t.F->btnHelpClick();
    QCOMPARE(message, QString("Cannot open the help file KIVO.HLP."));
  }

  // The desktop's opener exists but fails on the file: the box comes once it has ended with
  // its error status. One that succeeds shows nothing. Either way nothing of it is left.
  void helpSaysWhenTheDesktopOpenerFails() {
    TLoaded t;
    t.Dir.Write("KIVO.HLP", "help");
    // A fake xdg-open placed first on PATH records the file it was given in "opened" and exits
    // with the chosen status.
    QTemporaryDir bin;
    const QByteArray opened = QFile::encodeName(bin.path()) + "/opened";
    // Rewrites the fake opener for one status and removes the marker of any earlier run, so each
    // help click must write it anew.
    const auto opener = [&](int status) {
      const QString script = bin.path() + "/xdg-open";
      QFile::remove(script);
      QFile f(script);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("#!/bin/sh\nprintf %s \"$1\" > \"" + opened + "\"\nexit " + QByteArray::number(status) + "\n");
      f.close();
      QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
      QFile::remove(QFile::decodeName(opened));
    };
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
    // PATH is restored however the test ends.
    const auto restore = qScopeGuard([&path] { qputenv("PATH", path); });
    QStringList messages;
    // The box may open from the event loop only after the opener ends, so it is polled for every
    // 10 ms and accepted, and its text is recorded.
    QTimer answer;  // answers every message box as it comes
    connect(&answer, &QTimer::timeout, [&messages] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        messages << box->text();
        box->accept();
      }
    });
    answer.start(10);

    opener(0);
    t.F->btnHelpClick();
    // With status 0 no box comes; the opener got the full path of the help file.
    QTRY_COMPARE(FileBytes(opened), t.F->ProgramDir + "KIVO.HLP");
    // The ended opener must have been reaped, not left as a zombie child.
    QTRY_COMPARE(ChildProcesses(), 0);
    opener(1);
    t.F->btnHelpClick();
    // With status 1 exactly one box comes, and only after the opener has run.
    QTRY_COMPARE(messages, QStringList{"Cannot open the help file KIVO.HLP."});
    QCOMPARE(FileBytes(opened), t.F->ProgramDir + "KIVO.HLP");
    QTRY_COMPARE(ChildProcesses(), 0);
    // The information panel keeps the about text from the earlier help click.
    QCOMPARE(t.F->lblInfo1->text(), QString("Kivo 3.4"));
  }

  void sampleBooksGiveNames() {
    // A copy of the sample program folder, so that caches and logs stay out of the sources.
    TProgramFolder dir;
    dir.CopyFrom(KIVO_SAMPLE_BOOKS);
    TForms forms(dir.Path());
    TForm1* f = forms.Main;
    QVERIFY(f->cmbBook->count() >= 2);
    int chapters = 0;
    for (const QString& book : Items(f->cmbBook)) {
      Choose(f->cmbBook, book);
      QVERIFY2(f->cmbChapter->count() > 0, qPrintable(book));
      for (const QString& chapter : Items(f->cmbChapter)) {
        Choose(f->cmbChapter, chapter);
        // On failure the message names the book, the chapter and the third information line.
        QVERIFY2(f->Chapter->Loaded, qPrintable(book + " / " + chapter + ": " + f->lblInfo3->text()));
        f->btnNextClick();
        QVERIFY(!f->lblName->Bytes().isEmpty());
        // Each chapter's first name must also leave a log in the log window.
        QVERIFY(!forms.Log->mmoLogText->toPlainText().isEmpty());
        ++chapters;
      }
    }
    QVERIFY(chapters >= 3);
  }

  void logButtonShowsAndHidesTheLogWindow() {
    TLoaded t;
    // The click follows the button's down state: down shows the log window, up hides it.
    t.F->btnLog->SetDown(true);
    t.F->btnLogClick();
    QVERIFY(t.Forms->Log->isVisible());
    t.F->btnLog->SetDown(false);
    t.F->btnLogClick();
    QVERIFY(!t.Forms->Log->isVisible());
  }
};

KIVO_TEST_MAIN(TGenerateTest)
#include "tst_Generate.moc"
