// Books and chapters: information lines, failures, the chapter list, loading a chapter
// with its gauge and options, the drop-down length and the book and chapter help.
#include <QCheckBox>
#include <QRadioButton>

#include "BookFiles.h"
#include "TestSupport.h"
#include "platform/Help.h"
#include "platform/Screen.h"

using namespace kivo::test;
using kivo::platform::HELP_CONTENTS;
using kivo::platform::HELP_CONTEXT;
using kivo::platform::HELP_QUIT;

namespace {
// Returns the three information labels, top to bottom, as one list for comparison.
QStringList InfoLines(const TForm1* f) { return {f->lblInfo1->text(), f->lblInfo2->text(), f->lblInfo3->text()}; }

// Bytes this process has read from files so far.
qint64 BytesRead() {
  // Reads the rchar counter of /proc/self/io, which counts bytes handed to read calls whether or
  // not they came from the disk. Returns -1 when the file or that line is missing.
  QFile io("/proc/self/io");
  if (!io.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : io.readAll().split('\n'))
    if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
  return -1;
}
}  // namespace

// Each slot builds its own temporary program folder and forms, so tests share nothing but the
// settings store, which init clears.
class TBooksTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs init before every test function, so settings written by one test cannot change
  // how the next one starts.
  void init() { ResetSettings(); }

  // Each row gives the book.dat bytes, the name the book is listed under, and the three
  // information lines shown after choosing it. The first line names the book; without the next
  // three, the title, an empty line and "Author unknown" are shown. A lone LF is not a line end. A
  // lone CR counts as one but also swallows the next byte, as the X in the fifth row shows.
  void bookInformationLines_data() {
    QTest::addColumn<QByteArray>("dat");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("four lines") << QByteArray("Sea\r\nNames of the sea\r\nSecond\r\nBy Me\r\nignored\r\n") << "Sea"
                                << QStringList{"Names of the sea", "Second", "By Me"};
    QTest::newRow("title only") << QByteArray("Sea\r\n") << "Sea" << QStringList{"Sea", "", "Author unknown"};
    QTest::newRow("no line end") << QByteArray("Sea") << "Sea" << QStringList{"Sea", "", "Author unknown"};
    QTest::newRow("LF only") << QByteArray("Sea\nA\nB\n") << "Sea\nA\nB\n"
                             << QStringList{"Sea\nA\nB\n", "", "Author unknown"};
    QTest::newRow("bare CR eats a byte") << QByteArray("Sea\rXOne\r\n\r\nAuth") << "Sea"
                                         << QStringList{"One", "", "Auth"};
    QTest::newRow("Windows-1252") << QByteArray("M\xe4rchen\r\n\x93quoted\x94\r\n\r\n\x80uro") << "M\u00e4rchen"
                                  << QStringList{"\u201cquoted\u201d", "", "\u20acuro"};
  }
  void bookInformationLines() {
    QFETCH(QByteArray, dat);
    QFETCH(QString, listed);
    QFETCH(QStringList, lines);
    TProgramFolder dir;
    dir.Write("sea/book.dat", dat);
    dir.Write("sea/a.kvo", ChapterText("A"));
    TForms forms(dir.Path());
    TForm1* f = forms.Main;
    // Pauses from start-up are dropped, so only the single 500 ms pause of loading the book is
    // compared below.
    forms.Pauses.clear();
    Choose(f->cmbBook, listed);
    QCOMPARE(InfoLines(f), lines);
    QCOMPARE(f->lblInfo2->y(), 14);
    QVERIFY(f->lblInfo2->font().bold());
    QCOMPARE(f->lblStatus->text(), QString("Book loaded"));
    QCOMPARE(f->BookDir, f->ProgramDir + "sea/");
    QCOMPARE(Items(f->cmbChapter), QStringList{"A"});
    QVERIFY(f->cmbChapter->isEnabled());
    // The chapter list is filled and enabled but nothing is chosen, so generation stays off.
    QCOMPARE(f->cmbChapter->currentIndex(), -1);
    QVERIFY(!f->btnNext->isEnabled());
    QVERIFY(f->btnLog->isEnabled() && !f->btnLog->isVisible());
    QVERIFY(!f->pnlGaugeHolder->isVisible());
    QCOMPARE(forms.Pauses, std::vector<unsigned>{500});
    QCOMPARE(kivo::HintOf(f->btnInfo), QString("No info"));
  }

  // Loose chapter files in the program folder form the Unbound book. Even with the info button
  // down and a help file present, no help call is made for it.
  void unboundBook() {
    TProgramFolder dir;
    dir.Write("loose.kvo", ChapterText("Loose"));
    dir.Write("chapters.hlp", "help");
    THelpRecorder help;
    TForms forms(dir.Path());
    TForm1* f = forms.Main;
    f->btnInfo->SetDown(true);
    Choose(f->cmbBook, "Unbound");
    QCOMPARE(InfoLines(f), QStringList({"Unbound Book", "", "See Help file to learn how to bind chapters into books."}));
    QCOMPARE(f->BookDir, f->ProgramDir);
    QCOMPARE(Items(f->cmbChapter), QStringList{"Loose"});
    QCOMPARE(kivo::HintOf(f->btnInfo), QString("No info"));
    QVERIFY(help.Files.empty());
  }

  // The binding file is found whatever the case of its name, at start-up and when opened.
  void bookFileNameIgnoresCase() {
    TProgramFolder dir;
    dir.Write("upper/BOOK.DAT", "Upper\r\nFirst\r\n\r\nMe\r\n");
    dir.Write("mixed/Book.Dat", "Mixed\r\n");
    TForms forms(dir.Path());
    TForm1* f = forms.Main;
    // Book folders are listed sorted by name.
    QCOMPARE(Items(f->cmbBook), QStringList({"Mixed", "Upper"}));
    Choose(f->cmbBook, "Upper");
    QCOMPARE(InfoLines(f), QStringList({"First", "", "Me"}));
    QCOMPARE(f->lblStatus->text(), QString("Book loaded"));
  }

  void bookThatCannotBeOpened() {
    TProgramFolder dir;
    dir.Write("sea/book.dat", "Sea\r\n");
    dir.Write("land/book.dat", "Land\r\n");
    dir.Write("land/a.kvo", ChapterText("A"));
    TForms forms(dir.Path());
    TForm1* f = forms.Main;
    Choose(f->cmbBook, "Land");
    // The file is removed after the book list was built, so choosing the book fails when it is
    // opened.
    QFile::remove(QFile::decodeName(dir.Path() + "/sea/book.dat"));
    Choose(f->cmbBook, "Sea");
    QCOMPARE(InfoLines(f), QStringList({"FAILURE", "Attempt to open book failed.", "Cause: Couldn't open 'book.dat' file."}));
    QCOMPARE(f->lblStatus->text(), QString("No chapter"));
    // After the failure neither a book nor a chapter is chosen, and the chapter list is cleared
    // and disabled. BookDir still names the failed book's folder.
    QCOMPARE(f->cmbBook->currentIndex(), -1);
    QVERIFY(f->cmbBook->isEnabled());
    QCOMPARE(f->cmbChapter->count(), 0);
    QVERIFY(!f->cmbChapter->isEnabled());
    QVERIFY(!f->btnNext->isEnabled() && !f->btnStorePage->isEnabled());
    QCOMPARE(f->BookDir, f->ProgramDir + "sea/");
    QCOMPARE(kivo::platform::ScreenCursor(), kivo::platform::TCursor::Default);
  }

  // Each row pairs file bytes with the title ReadChapterTitle returns, where an empty result means
  // the file is not listed. Scrambled files are recognised even when padding changes their length.
  // A quoted text before TITLE is returned in place of the real title. A NUL, a TITLE past 2048
  // bytes, or a closing quote too far in all give no title.
  void chapterTitleReader_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("title");
    const QByteArray plain = ChapterText("Elves");
    QTest::newRow("plain") << plain << QByteArray("Elves");
    QTest::newRow("scrambled") << Scrambled(plain) << QByteArray("Elves");
    QTest::newRow("scrambled long file") << Scrambled(plain + QByteArray(5000, ' ')) << QByteArray("Elves");
    QTest::newRow("no TITLE") << QByteArray("LINE1 \"x\";") << QByteArray();
    QTest::newRow("quote before TITLE") << QByteArray("// \"Comment\";\r\nTITLE \"Real\";") << QByteArray("Comment");
    QTest::newRow("no end mark") << QByteArray("TITLE \"Open") << QByteArray();
    QTest::newRow("NUL before TITLE") << QByteArray("x\0TITLE \"T\";", 12) << QByteArray();
    QTest::newRow("TITLE after 2048 bytes") << QByteArray(2048, ' ') + "TITLE \"Late\";" << QByteArray();
    QTest::newRow("end mark past header") << "TITLE \"" + QByteArray(2100, 'a') + "\";" << QByteArray();
    QTest::newRow("long title in full") << "TITLE \"" + QByteArray(70, 't') + "\";" << QByteArray(70, 't');
    QTest::newRow("empty file") << QByteArray() << QByteArray();
  }
  void chapterTitleReader() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, title);
    TProgramFolder dir;
    dir.Write("c.kvo", bytes);
    QCOMPARE(TForm1::ReadChapterTitle(dir.Path() + "/c.kvo"), title);
  }

  void compiledTitleReader_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QByteArray>("title");
    QTest::newRow("title") << CompiledBytes("Orcs") << true << QByteArray("Orcs");
    QTest::newRow("empty title") << CompiledBytes("") << true << QByteArray();
    // The first three bytes are skipped whatever they hold, NULs included. The header then runs to
    // the first NUL after them, and the title runs to the next NUL.
    QTest::newRow("NUL in the first three bytes") << QByteArray("\0\0\0h\0T\0", 7) << true << QByteArray("T");
    // Files that end before the header or the title is closed are not listed.
    QTest::newRow("too short") << QByteArray("ab") << false << QByteArray();
    QTest::newRow("no header end") << QByteArray("abcheader") << false << QByteArray();
    QTest::newRow("no title end") << QByteArray("abch\0Tail", 9) << false << QByteArray();
  }
  void compiledTitleReader() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, listed);
    QFETCH(QByteArray, title);
    // Starting from junk shows that the title is overwritten on every path, with an empty value
    // when nothing is listed.
    QByteArray read = "junk";
    QCOMPARE(kivo::books::CompiledChapterTitle(bytes, read), listed);
    QCOMPARE(read, title);
  }

  // Only as much of a compiled chapter is read as its title needs, and a file too large to be
  // one is left out.
  void compiledTitleFromLargeFiles() {
    TProgramFolder dir;
    const auto sized = [&dir](const QByteArray& name, qint64 size) {
      dir.Write(name, CompiledBytes("Big"));
      QFile f(QFile::decodeName(dir.Path() + "/" + name));
      QVERIFY(f.resize(size));  // sparse: nothing of it is written
    };
    // A file of exactly the maximum size is still read, while one a byte larger is rejected.
    sized("big.qch", kivo::books::kMaxCompiledChapterBytes);
    sized("huge.qch", kivo::books::kMaxCompiledChapterBytes + 1);
    QByteArray title;
    const qint64 before = BytesRead();
    QVERIFY(kivo::books::ReadCompiledChapterTitle(dir.Path() + "/big.qch", title));
    const qint64 read = BytesRead() - before;
    QCOMPARE(title, QByteArray("Big"));
    // Reading fewer than 64 KiB from a sparse file of the maximum size shows that the reader stops
    // once the title's NUL is found. A before of -1 means /proc gave no count, and that fails too.
    QVERIFY2(before >= 0 && read < 64 * 1024, qPrintable(QString::number(read)));
    QVERIFY(!kivo::books::ReadCompiledChapterTitle(dir.Path() + "/huge.qch", title));
    // A title that crosses the pieces the reader takes.
    dir.Write("long.qch", CompiledBytes(QByteArray(10000, 't')));
    QVERIFY(kivo::books::ReadCompiledChapterTitle(dir.Path() + "/long.qch", title));
    QCOMPARE(title, QByteArray(10000, 't'));
    // The header closes, but the 9000 title bytes run to the end with no NUL, so the file is left
    // out.
    dir.Write("cut.qch", QByteArray("abch\0", 5) + QByteArray(9000, 't'));
    QVERIFY(!kivo::books::ReadCompiledChapterTitle(dir.Path() + "/cut.qch", title));
  }

  // Named pipes called book.dat, *.kvo and *.qch count as absent; nothing waits for them.
  void specialFilesCountAsAbsent() {
    TProgramFolder dir;
    dir.Write("sea/book.dat", "Sea\r\n");
    dir.Write("sea/a.kvo", ChapterText("A"));
    dir.MakeDir("pipe");
    // Each pipe stands where a book file, a chapter, a compiled chapter or a loose chapter would
    // be. Opening any of them the ordinary way would block with no partner.
    std::vector<QByteArray> pipes = {dir.MakePipe("pipe/book.dat"), dir.MakePipe("sea/b.kvo"),
                                     dir.MakePipe("sea/c.qch"), dir.MakePipe("loose.kvo"),
                                     dir.MakePipe("sea/a.qch")};
    // After five seconds the watch frees any blocked open, so a regression fails the check below
    // instead of hanging the test.
    TPipeWatch watch(pipes, std::chrono::seconds(5));
    TForms forms(dir.Path());
    TForm1* f = forms.Main;
    // The pipe folder's book.dat counts as absent, so that folder is not listed as a book.
    QCOMPARE(Items(f->cmbBook), QStringList({"Sea", "Unbound"}));
    Choose(f->cmbBook, "Sea");
    QCOMPARE(Items(f->cmbChapter), QStringList{"A"});
    Choose(f->cmbChapter, "A");  // its compiled chapter is a pipe: compiled anew, not written
    QVERIFY(f->Chapter->Loaded);
    Choose(f->cmbBook, "Unbound");
    QCOMPARE(f->cmbChapter->count(), 0);
    // The book file that worked a moment ago is replaced by a pipe, which must now fail like a
    // missing file.
    dir.MakePipe("sea/book.dat");
    Choose(f->cmbBook, "Sea");
    QCOMPARE(f->lblInfo1->text(), QString("FAILURE"));
    QVERIFY2(!watch.Stop(), "a reader or writer waited on a named pipe");
  }

  void chapterListPairsAndDuplicates() {
    TProgramFolder dir;
    const QByteArray b = "lore/";
    dir.Write(b + "book.dat", "Lore\r\n");
    dir.Write(b + "Alpha.kvo", ChapterText("Alpha"));
    dir.Write(b + "Beta.KVO", Scrambled(ChapterText("Beta")));
    dir.Write(b + "Empty.kvo", "no title here");
    dir.Write(b + "Elvesong.kvo", ChapterText("Elvesong"));
    dir.Write(b + "Elves.qch", CompiledBytes("Elves cache"));       // its base name begins Elvesong.kvo
    dir.Write(b + "Dwarf.qch", CompiledBytes("Alpha"));             // same title as a listed chapter
    dir.Write(b + "Orc.qch", CompiledBytes("Orcs"));                // listed on its own
    dir.Write(b + "Cut.qch", "ab");                                  // ends before its title: left out
    dir.Write(b + "Twin1.kvo", ChapterText("Twin"));
    dir.Write(b + "Twin2.kvo", ChapterText("Twin"));
    dir.Write(b + "Long.kvo", ChapterText(QByteArray(70, 'L')));
    // A folder with a chapter extension is not read as a chapter.
    dir.MakeDir(b + "folder.kvo");
    TForms forms(dir.Path());
    TForm1* f = forms.Main;
    Choose(f->cmbBook, "Lore");
    // The list is ordered by title. Files without a title are left out, as are compiled chapters
    // shadowed by a chapter source or sharing a listed title, and cut compiled files. Two sources
    // with the same title are both kept.
    QCOMPARE(Items(f->cmbChapter),
             QStringList({"Alpha", "Beta", "Elvesong", QString(70, 'L'), "Orcs", "Twin", "Twin"}));
    QStringList files;
    // The file names are sorted before comparing, since the list itself follows the titles.
    for (const TChapterEntry& c : f->Chapters) files << QString(c.File);
    files.sort();
    QCOMPARE(files, QStringList({"Alpha.kvo", "Beta.KVO", "Elvesong.kvo", "Long.kvo", "Orc.qch", "Twin1.kvo", "Twin2.kvo"}));
    // The gauge ran over every directory entry less one.
    QCOMPARE(f->ggeProgress->maximum(), 15 - 1);
  }

  void atMost256Chapters() {
    TProgramFolder dir;
    // All 260 chapter files sit in the program folder, so they all belong to the Unbound book.
    for (int i = 0; i < 260; ++i) dir.Write("c" + QByteArray::number(i) + ".kvo", "TITLE \"C" + QByteArray::number(i) + "\";");
    TForms forms(dir.Path());
    Choose(forms.Main->cmbBook, "Unbound");
    // Both the visible list and the Chapters table stop at 256 entries.
    QCOMPARE(forms.Main->cmbChapter->count(), 256);
    QCOMPARE(int(forms.Main->Chapters.size()), 256);
  }

  void chapterLoaded() {
    TProgramFolder dir;
    dir.Write("lore/book.dat", "Lore\r\n");
    dir.Write("lore/elves.kvo", ChapterText("Elves", "STATGEN PREFIX FIT:2 VAL:1"));
    TForms forms(dir.Path());
    TForm1* f = forms.Main;
    Choose(f->cmbBook, "Lore");
    std::vector<int> gauge;
    // The gauge is recorded only while the chapter loads, after the book has already been chosen.
    connect(f->ggeProgress, &QProgressBar::valueChanged, [&gauge](int v) { gauge.push_back(v); });
    forms.Pauses.clear();
    // The box is checked by hand before loading; the chapter's options then uncheck it.
    f->cbxStructural->setChecked(true);
    Choose(f->cmbChapter, "Elves");
    QVERIFY(f->Chapter->Loaded);
    QVERIFY(!gauge.empty());
    QCOMPARE(gauge.front(), 1);
    // The gauge runs from 1 to 16 in non-decreasing steps and is hidden again once loading ends.
    QCOMPARE(gauge.back(), 16);
    QVERIFY(std::is_sorted(gauge.begin(), gauge.end()));
    QCOMPARE(f->ggeProgress->minimum(), 1);
    QCOMPARE(f->ggeProgress->maximum(), 16);
    QVERIFY(!f->pnlGaugeHolder->isVisible());
    QCOMPARE(forms.Pauses, std::vector<unsigned>{500});
    QCOMPARE(f->ChapterPath, f->ProgramDir + "lore/elves.kvo");
    // "*" stands for any letter, followed by the sorted distinct initials of the forty names in
    // ChapterText. Letters no name starts with, such as O and U, are missing.
    QCOMPARE(Items(f->cmbInitLetter),
             QStringList({"*", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "P", "Q", "R", "S", "T", "V"}));
    QCOMPARE(f->cmbInitLetter->currentText(), QString("*"));
    // GENOPT "STATGEN PREFIX FIT:2" selects statistical generation, prefixes and fit 2, and clears
    // the other options.
    QVERIFY(!f->cbxStructural->isChecked());
    QVERIFY(f->cbxStatistical->isChecked());
    QVERIFY(f->cbxPrefix->isChecked());
    QVERIFY(!f->cbxSuffix->isChecked());
    QVERIFY(f->rbtFit2->isChecked());
    QCOMPARE(InfoLines(f), QStringList({"Line one of Elves", "Line two", "The Author"}));
    QCOMPARE(f->lblInfo2->y(), 16);
    QVERIFY(!f->lblInfo2->font().bold());
    QCOMPARE(f->lblStatus->text(), QString("Chapter loaded"));
    for (QWidget* w : std::initializer_list<QWidget*>{f->btnNext, f->btnStorePage, f->btnLog, f->cmbBook, f->cmbChapter})
      QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(f->btnLog->isVisible());
    // The history and its clear button stay off until a name has been generated.
    QVERIFY(!f->lbxHistory->isEnabled() && !f->btnClear->isEnabled());
    QCOMPARE(kivo::platform::ScreenCursor(), kivo::platform::TCursor::Default);
  }

  // Each row gives a GENOPT, whether automatic options are on, and which fit button is expected
  // after loading, starting from fit 1. FIT:7 leaves the button as it was, and no FIT at all
  // selects 0. With automatic options off, neither fit nor suffix changes.
  void automaticOptions_data() {
    QTest::addColumn<QByteArray>("genopt");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("fit");
    QTest::newRow("fit 3") << QByteArray("FIT:3") << true << 3;
    QTest::newRow("fit 7 keeps the button") << QByteArray("FIT:7") << true << 1;
    QTest::newRow("no fit means 0") << QByteArray("STRUCTGEN") << true << 0;
    QTest::newRow("manual options kept") << QByteArray("FIT:3 SUFFIX") << false << 1;
  }
  void automaticOptions() {
    QFETCH(QByteArray, genopt);
    QFETCH(bool, automatic);
    QFETCH(int, fit);
    TProgramFolder dir;
    dir.Write("c.kvo", ChapterText("C", genopt));
    TForms forms(dir.Path());
    TForm1* f = forms.Main;
    f->rbtFit1->setChecked(true);
    f->cbxAutoOptions->setChecked(automatic);
    Choose(f->cmbBook, "Unbound");
    Choose(f->cmbChapter, "C");
    QVERIFY(f->Chapter->Loaded);
    QRadioButton* fits[] = {f->rbtFit0, f->rbtFit1, f->rbtFit2, f->rbtFit3};
    QVERIFY(fits[fit]->isChecked());
    QCOMPARE(f->cbxSuffix->isChecked(), automatic && genopt.contains("SUFFIX"));
  }

  void chapterThatDoesNotLoad() {
    TProgramFolder dir;
    dir.Write("good.kvo", ChapterText("Good", "FIT:3"));
    // With only a title and one name, this file fails to load.
    dir.Write("bad.kvo", "TITLE \"Bad\";\r\nNAMES \"A\";\r\n");
    TForms forms(dir.Path());
    TForm1* f = forms.Main;
    Choose(f->cmbBook, "Unbound");
    Choose(f->cmbChapter, "Good");
    const QStringList letters = Items(f->cmbInitLetter);
    Choose(f->cmbChapter, "Bad");
    QVERIFY(!f->Chapter->Loaded);
    QCOMPARE(f->lblInfo1->text(), QString("FAILURE"));
    QCOMPARE(f->lblInfo2->text(), QString("Attempt to open chapter failed."));
    QCOMPARE(f->lblInfo3->text(), "Cause: " + QString::fromStdString(f->Chapter->ErrorText));
    // The text is longer than the seven characters of "Cause: ", so the chapter's error text is
    // not empty.
    QVERIFY(f->lblInfo3->text().size() > 7);
    QCOMPARE(f->lblStatus->text(), QString("No chapter"));
    QCOMPARE(f->cmbChapter->currentIndex(), -1);
    QVERIFY(f->cmbBook->isEnabled() && f->cmbChapter->isEnabled());
    QVERIFY(!f->btnNext->isEnabled() && !f->btnStorePage->isEnabled() && !f->btnLog->isEnabled());
    // The failed load keeps the letter list and the fit setting of the previous chapter.
    QCOMPARE(Items(f->cmbInitLetter), letters);
    QVERIFY(f->rbtFit3->isChecked());
    f->btnNextClick();  // nothing to generate from
    QCOMPARE(f->lbxHistory->count(), 0);
  }

  // The chapter list drops down below its box and shows the rows of the rule, no more; CMake
  // runs this test on a screen 1024 pixels high (68 rows).
  void dropDownLength() {
    TProgramFolder dir;
    for (int i = 0; i < 100; ++i) dir.Write("c" + QByteArray::number(i) + ".kvo", "TITLE \"C" + QByteArray::number(i) + "\";");
    TForms forms(dir.Path());
    TForm1* f = forms.Main;
    Choose(f->cmbBook, "Unbound");
    // The drop-down rule is the screen height minus 128, divided by 13, but at least 8. A
    // 1024-pixel screen gives 896 / 13 = 68.
    const int rows = std::max(8, (kivo::platform::ScreenSize().height() - 128) / 13);
    f->cmbChapter->showPopup();  // the drop-down event comes before the list opens
    QCOMPARE(f->cmbChapter->maxVisibleItems(), rows);
    QAbstractItemView* list = f->cmbChapter->view();
    QVERIFY(list->isVisible());
    int shown = 0;
    for (int i = 0; i < f->cmbChapter->count(); ++i)
      shown += list->viewport()->rect().contains(list->visualRect(list->model()->index(i, 0))) ? 1 : 0;
    QCOMPARE(shown, rows);
    // The popup window starts at or below the box's last pixel row, so it opens downward.
    QVERIFY(list->window()->geometry().top() >= f->cmbChapter->mapToGlobal(QPoint(0, f->cmbChapter->height() - 1)).y());
    f->cmbChapter->hidePopup();
    // A smaller limit set beforehand is replaced by the rule when the list opens.
    f->cmbBook->setMaxVisibleItems(3);
    f->cmbBook->showPopup();
    QCOMPARE(f->cmbBook->maxVisibleItems(), rows);
    f->cmbBook->hidePopup();
  }

  void bookAndChapterHelp() {
    TProgramFolder dir;
    dir.Write("lore/book.dat", "Lore\r\n");
    dir.Write("lore/Chapters.HLP", "help");
    dir.Write("lore/t.kvo", ChapterText("Topical", "FIT:1", "TOPIC \"12\";\r\n"));
    dir.Write("lore/n.kvo", ChapterText("Plain"));
    THelpRecorder help;
    TForms forms(dir.Path());
    TForm1* f = forms.Main;
    // The help file is named in lower case whatever its case on disk, with the basewin window
    // appended.
    const QByteArray window = f->ProgramDir + "lore/chapters.hlp>basewin";
    Choose(f->cmbBook, "Lore");
    QCOMPARE(kivo::HintOf(f->btnInfo), QString("Info"));
    QVERIFY(help.Files.empty());
    f->btnInfo->SetDown(true);
    f->btnInfoClick();  // no chapter: the book's contents
    QCOMPARE(help.Files.back(), window);
    QCOMPARE(help.Commands.back(), unsigned(HELP_CONTENTS));
    QCOMPARE(help.Opened.size(), size_t(1));
    Choose(f->cmbChapter, "Topical");  // the button is down: the topic opens by itself
    QCOMPARE(help.Commands.back(), unsigned(HELP_CONTEXT));
    // The TOPIC tag's number is passed as the context id.
    QCOMPARE(help.Data.back(), 12ul);
    QCOMPARE(kivo::HintOf(f->btnInfo), QString("Info"));
    const size_t calls = help.Files.size();
    Choose(f->cmbChapter, "Plain");  // topic "0": nothing opens
    QCOMPARE(kivo::HintOf(f->btnInfo), QString("No info"));
    QCOMPARE(help.Files.size(), calls);
    f->btnInfo->SetDown(false);
    f->btnInfoClick();
    // Raising the button closes help: HELP_QUIT goes to the file path without the window suffix.
    QCOMPARE(help.Files.back(), f->ProgramDir + "lore/chapters.hlp");
    QCOMPARE(help.Commands.back(), unsigned(HELP_QUIT));
  }
};

// Sets up the environment, creates the application and runs this test object's slots.
KIVO_TEST_MAIN(TBooksTest)
#include "tst_Books.moc"
