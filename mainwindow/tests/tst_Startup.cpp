// Start-up and shut-down: the window's state, the books found, the settings, the
// outline and place of both windows, the drag strips and the emblem spot.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>

#include "TestSupport.h"
#include "platform/Screen.h"

using namespace kivo::test;

class TStartupTest : public QObject {
  Q_OBJECT

 private slots:
  // Each test starts from empty settings, so the defaults checked below hold.
  void init() { ResetSettings(); }

  // The window starts collapsed at 370 by 160 and expands to 370 by 330. The options button's hint
  // names what its next click does.
  void stateAfterStartup() {
    TProgramFolder dir;
    dir.Write("elves/book.dat", "Elf Book\r\n");
    TForms forms(dir.Path());
    TForm1* f = forms.Main;
    QCOMPARE(f->size(), QSize(370, 160));
    QVERIFY(!f->OptionsExpanded);
    QCOMPARE(kivo::HintOf(f->btnOptions), QString("Expand"));
    f->btnOptionsClick();
    QCOMPARE(f->size(), QSize(370, 330));
    QCOMPARE(kivo::HintOf(f->btnOptions), QString("Collapse"));
    f->btnOptionsClick();
    QCOMPARE(f->height(), 160);

    // The controls always shown after start-up.
    for (QWidget* w : std::initializer_list<QWidget*>{f->cmbBook, f->cmbChapter, f->btnInfo, f->btnNext,
                                                     f->btnStorePage, f->btnOptions, f->pnlInfo})
      QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
    for (QWidget* w : std::initializer_list<QWidget*>{f->btnLog, f->lblName, f->pnlGaugeHolder})
      QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    QVERIFY(f->cmbBook->isEnabled());
    // These stay disabled until a book and a chapter are chosen and names exist.
    for (QWidget* w : std::initializer_list<QWidget*>{f->cmbChapter, f->btnNext, f->btnStorePage, f->lbxHistory,
                                                     f->btnSave, f->btnCopy, f->btnClear, f->btnSelectAll,
                                                     f->btnInvertSelection, f->btnDeselectAll})
      QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    // A book is listed, but none is chosen at start.
    QCOMPARE(f->cmbBook->currentIndex(), -1);
    QCOMPARE(f->lblStatus->text(), QString());
    // Before any action the info panel shows the program name and version.
    QCOMPARE(f->lblInfo1->text(), QString("Kivo 3.4"));
    QCOMPARE(f->lblInfo2->y(), 18);
    QVERIFY(!f->lblInfo2->font().bold());
    // ProgramDir ends with a slash, so file names are appended to it directly, as HelpPath shows.
    QVERIFY(f->ProgramDir.endsWith('/'));
    QCOMPARE(f->HelpPath, f->ProgramDir + "kivo.hlp");
    QCOMPARE(f->SaveDir, f->ProgramDir);
    // A chapter object exists from the start but holds nothing loaded.
    QVERIFY(f->Chapter && !f->Chapter->Loaded);
    QVERIFY(!forms.Log->isVisible());
    QCOMPARE(kivo::platform::ScreenCursor(), kivo::platform::TCursor::Default);
  }

  // A folder without book.dat adds no book, and an empty list stays disabled.
  void noBooksLeavesListDisabled() {
    TProgramFolder dir;
    dir.MakeDir("empty");
    TForms forms(dir.Path());
    QCOMPARE(forms.Main->cmbBook->count(), 0);
    QVERIFY(!forms.Main->cmbBook->isEnabled());
  }

  // The program folder is root/prog. Its "." and ".." count as book folders, but hidden folders do
  // not.
  void booksFoundSortedWithDotFoldersAndLimits() {
    TProgramFolder root;
    root.Write("book.dat", "Parent Book\r\n");  // ".." of the program folder
    const QByteArray prog = "prog/";
    root.Write(prog + "book.dat", "zeta self\r\nline\r\n");  // "."
    root.Write(prog + "b/book.dat", "beta\r\n");
    root.Write(prog + "a/book.dat", "Alpha\r\n");
    root.Write(prog + ".hidden/book.dat", "Hidden Book\r\n");
    // A book.dat whose first line is empty adds no book.
    root.Write(prog + "crlf/book.dat", "\r\nNot a title\r\n");
    // A 300-byte title is cut to 255 characters.
    root.Write(prog + "long/book.dat", QByteArray(300, 'x'));
    root.Write(prog + "nodat/readme.txt", "no book here");
    root.Write(prog + "plainfile", "a file, not a folder");
    // A loose chapter file adds "Unbound" to the list.
    root.Write(prog + "chapter.KVO", ChapterText("Loose"));
    TForms forms(root.Path() + "/prog");
    TForm1* f = forms.Main;
    // Titles are sorted without regard to case: "beta" comes between "Alpha" and "Parent Book".
    QCOMPARE(Items(f->cmbBook), QStringList({"Alpha", "beta", "Parent Book", "Unbound", QString(255, 'x'), "zeta self"}));
    QStringList folders;
    for (const TBookEntry& b : f->Books) folders << QString(b.Folder);
    folders.sort();
    // Books holds only folder books. Unbound has no entry here although it is listed.
    QCOMPARE(folders, QStringList({".", "..", "a", "b", "long"}));
  }

  // 70 book folders are present, but only 64 are kept, in both the list and Books.
  void atMost64Books() {
    TProgramFolder dir;
    for (int i = 0; i < 70; ++i) dir.Write("b" + QByteArray::number(i) + "/book.dat", "Book " + QByteArray::number(i) + "\r\n");
    TForms forms(dir.Path());
    QCOMPARE(forms.Main->cmbBook->count(), 64);
    QCOMPARE(int(forms.Main->Books.size()), 64);
  }

  // Chapter files (.kvo) and compiled chapters (.qch) make the Unbound book, in any case, hidden
  // or not. Even a folder named *.kvo counts, but other extensions do not.
  void unboundBook_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<bool>("listed");
    QTest::newRow("chapter file") << QByteArray("x.kvo") << false << true;
    QTest::newRow("compiled only") << QByteArray("x.qch") << false << true;
    QTest::newRow("upper case") << QByteArray("X.QCH") << false << true;
    QTest::newRow("hidden chapter") << QByteArray(".x.kvo") << false << true;
    QTest::newRow("folder named *.kvo") << QByteArray("odd.kvo") << true << true;
    QTest::newRow("other file") << QByteArray("x.txt") << false << false;
  }
  void unboundBook() {
    QFETCH(QByteArray, file);
    QFETCH(bool, isFolder);
    QFETCH(bool, listed);
    TProgramFolder dir;
    if (isFolder) dir.MakeDir(file); else dir.Write(file, "x");
    TForms forms(dir.Path());
    QCOMPARE(Items(forms.Main->cmbBook).contains("Unbound"), listed);
    // The list is enabled only when it has an entry.
    QCOMPARE(forms.Main->cmbBook->isEnabled(), listed);
  }

  void settingsReadAndWrittenBack_data() {
    QTest::addColumn<QVariant>("rpg");
    QTest::addColumn<QVariant>("lines");
    QTest::addColumn<QVariant>("size");
    QTest::addColumn<int>("system");
    QTest::addColumn<int>("desc");
    QTest::addColumn<QString>("page");
    const QVariant none;
    // With no stored values the defaults are system 1, 3 lines and page size 100.
    QTest::newRow("first start") << none << none << none << 1 << 3 << "100";
    QTest::newRow("stored") << QVariant(4) << QVariant(8) << QVariant(2) << 4 << 8 << "2";
    // Values beyond the combo ranges leave no item chosen (-1). The page size is shown as stored,
    // even 5000.
    QTest::newRow("out of range") << QVariant(9) << QVariant(-1) << QVariant(5000) << -1 << -1 << "5000";
    // Not integers: they count as missing and take their defaults.
    QTest::newRow("not integers") << QVariant("abc") << QVariant("3x") << QVariant("abc") << 1 << 3 << "100";
    // A value too large for an int counts as missing, so system falls back to 1, while the other
    // two settings load as usual.
    QTest::newRow("too large") << QVariant("99999999999") << QVariant(2) << QVariant(7) << 1 << 2 << "7";
  }
  void settingsReadAndWrittenBack() {
    QFETCH(QVariant, rpg);
    QFETCH(QVariant, lines);
    QFETCH(QVariant, size);
    QFETCH(int, system);
    QFETCH(int, desc);
    QFETCH(QString, page);
    if (rpg.isValid()) WriteSetting("RPG_Stats", rpg);
    if (lines.isValid()) WriteSetting("Extra_Lines", lines);
    if (size.isValid()) WriteSetting("List_Size", size);
    TProgramFolder dir;
    {
      TForms forms(dir.Path());
      QCOMPARE(forms.Main->cmbSystem->currentIndex(), system);
      QCOMPARE(forms.Main->cmbDesc->currentIndex(), desc);
      QCOMPARE(forms.Main->ebxPageSize->text(), page);
    }
    // The values are written back when the forms close at the end of the block above. An index of
    // -1 is written as -1.
    QCOMPARE(ReadSetting("RPG_Stats").toInt(), system);
    QCOMPARE(ReadSetting("Extra_Lines").toInt(), desc);
    QCOMPARE(ReadSetting("List_Size").toString(), page);
    // The settings file lies under XDG_CONFIG_HOME.
    QVERIFY(QFileInfo(SettingsFile()).absoluteFilePath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
  }

  // A named pipe in the place of the settings file or of its lock file: the window starts
  // with the defaults, waits for nothing and leaves the pipe alone when it ends.
  void settingsThatAreNoRegularFile_data() {
    QTest::addColumn<QString>("suffix");
    QTest::newRow("settings file") << "";
    QTest::newRow("its lock file") << ".lock";
  }
  void settingsThatAreNoRegularFile() {
    QFETCH(QString, suffix);
    // A stored page size of 7 that must not be read through the pipe.
    WriteSetting("List_Size", 7);
    // SettingsFile() plus ".lock" is the lock file's path.
    const QByteArray pipe = MakePipe(QFile::encodeName(SettingsFile() + suffix));
    // The guard removes the pipe even when a check fails, so later tests find no FIFO there.
    const auto remove = qScopeGuard([&pipe] { QFile::remove(QFile::decodeName(pipe)); });
    TPipeWatch watch({pipe}, std::chrono::seconds(5));  // frees a start or an end stuck on the pipe
    TProgramFolder dir;
    {
      TForms forms(dir.Path());
      // The stored 7 is not read, so the default 100 shows.
      QCOMPARE(forms.Main->ebxPageSize->text(), QString("100"));
      QCOMPARE(forms.Main->cmbSystem->currentIndex(), 1);
      // Changes a value, so the shut-down has something to write.
      forms.Main->ebxPageSize->setText("300");
    }
    QVERIFY2(!watch.Stop(), "the settings waited on a named pipe");
    // The pipe survives and is not replaced by a regular file.
    QVERIFY(QFileInfo(QFile::decodeName(pipe)).exists() && !QFileInfo(QFile::decodeName(pipe)).isFile());
  }

  // At start the default page size is 100, but text that is no number is written back as 50.
  void pageSizeThatIsNoNumberIsWrittenAs50() {
    TProgramFolder dir;
    {
      TForms forms(dir.Path());
      forms.Main->ebxPageSize->setText("abc");
      forms.Main->cmbSystem->setCurrentIndex(5);
    }
    QCOMPARE(ReadSetting("List_Size").toInt(), 50);
    QCOMPARE(ReadSetting("RPG_Stats").toInt(), 5);
  }

  // Above row 34 only the emblem's ellipses lie in the outline.
  void outlineAndPlaceOfBothWindows() {
    TProgramFolder dir;
    TForms forms(dir.Path());
    const QRegion mask = forms.Main->mask();
    QVERIFY(mask.contains(QPoint(0, 34)));
    QVERIFY(!mask.contains(QPoint(0, 33)));
    QVERIFY(!mask.contains(QPoint(369, 33)));
    QVERIFY(mask.contains(QPoint(183, 3)));   // the top of the small ellipse
    QVERIFY(!mask.contains(QPoint(150, 10)));  // outside both ellipses
    QVERIFY(mask.contains(QPoint(185, 8)));
    QVERIFY(mask.contains(QPoint(369, 500)));
    // The outline reaches to row 520, below even the expanded height of 330.
    QCOMPARE(mask.boundingRect(), QRect(0, 2, 370, 518));
    const QSize screen = kivo::platform::ScreenSize();
    // The main window sits 32 pixels from the screen's right edge and 5 from the top.
    QCOMPARE(forms.Main->pos(), QPoint(screen.width() - 370 - 32, 5));
    // The log window's size is that of the whole window, frame included.
    forms.Log->show();
    QVERIFY(QTest::qWaitForWindowExposed(forms.Log));
    QVERIFY(forms.Log->frameGeometry().size() != forms.Log->size());  // this platform draws a frame
    // The log's frame fills the left of the screen up to half its width minus 185. On a 1920 by
    // 1080 screen that is 775 by 1048.
    QCOMPARE(forms.Log->frameGeometry(), QRect(0, 0, screen.width() / 2 - 185, screen.height() - 32));
    QCOMPARE(forms.Log->windowTitle(), QString("Kivo - Generation Log"));
    QVERIFY(forms.Log->mmoLogText->isReadOnly());
  }

  // The drag band covers rows 40 to 56. The left strip spans columns 21 to 142 and the right strip
  // 226 to 333.
  void dragStrips_data() {
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("drags");
    QTest::newRow("left strip start") << QPoint(21, 40) << true;
    QTest::newRow("help button") << QPoint(20, 40) << false;
    QTest::newRow("emblem between") << QPoint(180, 48) << false;
    QTest::newRow("left strip end") << QPoint(142, 56) << true;
    QTest::newRow("past left strip") << QPoint(143, 50) << false;
    QTest::newRow("right strip start") << QPoint(226, 40) << true;
    QTest::newRow("right strip end") << QPoint(333, 56) << true;
    QTest::newRow("minimise button") << QPoint(334, 50) << false;
    QTest::newRow("above band") << QPoint(50, 39) << false;
    QTest::newRow("below band") << QPoint(50, 57) << false;
  }
  void dragStrips() {
    QFETCH(QPoint, at);
    QFETCH(bool, drags);
    // A static test on window coordinates alone, so no window is needed.
    QCOMPARE(TForm1::IsDragStrip(at), drags);
  }

  // A press in the left strip followed by a move of (30, 40) moves the window by the same amount.
  void pressInStripMovesTheWindow() {
    TProgramFolder dir;
    TForms forms(dir.Path());
    TForm1* f = forms.Main;
    const QPoint before = f->pos();
    QTest::mousePress(f, Qt::LeftButton, {}, QPoint(60, 45));
    QTest::mouseMove(f, QPoint(90, 85));
    QTest::mouseRelease(f, Qt::LeftButton, {}, QPoint(90, 85));
    QCOMPARE(f->pos(), before + QPoint(30, 40));
    // The status label inside the strip takes no press of its own: a press there moves too.
    QVERIFY(f->lblStatus->geometry().right() <= 331);
  }

  void emblemSpotShowsHandUntilRelease() {
    using kivo::platform::ScreenCursor;
    using kivo::platform::TCursor;
    TProgramFolder dir;
    TForms forms(dir.Path());
    TForm1* f = forms.Main;
    // Clears the pauses made during start-up, so only this press's pause is counted.
    forms.Pauses.clear();
    // At (185, 78) the hand cursor appears and a 500 ms pause is recorded. One step over, at (188,
    // 78), the cursor stays default.
    QTest::mousePress(f, Qt::LeftButton, {}, QPoint(185, 78));
    QCOMPARE(ScreenCursor(), TCursor::HandPoint);
    QCOMPARE(forms.Pauses, std::vector<unsigned>{500});
    QTest::mouseRelease(f, Qt::LeftButton, {}, QPoint(185, 78));
    // Releasing the button restores the default cursor.
    QCOMPARE(ScreenCursor(), TCursor::Default);
    QTest::mousePress(f, Qt::LeftButton, {}, QPoint(188, 78));
    QCOMPARE(ScreenCursor(), TCursor::Default);
    QTest::mouseRelease(f, Qt::LeftButton, {}, QPoint(188, 78));
  }

  void altLettersMoveTheFocus_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus");
    QTest::newRow("Alt+R") << int(Qt::Key_R) << "cmbSystem";
    QTest::newRow("Alt+S") << int(Qt::Key_S) << "ebxPageSize";
    QTest::newRow("Alt+L") << int(Qt::Key_L) << "cmbDesc";
    QTest::newRow("Alt+F") << int(Qt::Key_F) << "rbtFit0";
    QTest::newRow("Alt+I moves nothing") << int(Qt::Key_I) << "cbxAutoOptions";
    // No caption of a check box, radio button or button has a letter of its own.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
      if (!QByteArray("RSLFI").contains(letter))
        QTest::newRow(QByteArray("Alt+") + letter) << int(Qt::Key_A + (letter - 'A')) << "cbxAutoOptions";
  }
  // An Alt+letter moves the focus at most: it presses no control and changes no option.
  void altLettersMoveTheFocus() {
    QFETCH(int, key);
    QFETCH(QString, focus);
    TProgramFolder dir;
    TForms forms(dir.Path());
    TForm1* f = forms.Main;
    f->btnOptionsClick();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    // rbtFit1 is chosen so that a radio change made by Alt+F would show in WindowState.
    f->rbtFit1->setChecked(true);  // not the "0" that Alt+F goes to
    const QStringList before = WindowState(f);
    int pressed = 0;
    // The connections live only as long as this object, so they end with the test.
    QObject counting;
    for (QAbstractButton* b : f->findChildren<QAbstractButton*>())
      connect(b, &QAbstractButton::pressed, &counting, [&pressed] { ++pressed; });
    // The focus starts here. A letter with no target leaves it on this control.
    f->cbxAutoOptions->setFocus();
    QTest::keyClick(f, Qt::Key(key), Qt::AltModifier);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(pressed, 0);
    // No option changed: WindowState reads the same as before the key.
    QCOMPARE(WindowState(f), before);
  }

  void closeButtonEndsTheRun() {
    TProgramFolder dir;
    TForms forms(dir.Path());
    // Queued with zero delay, so the click runs inside exec. It must end the loop with code 0.
    QTimer::singleShot(0, forms.Main, [&] { forms.Main->SpeedButton1Click(); });
    // Ends the loop with 1 after 5 seconds, so a close that never comes fails the test instead of
    // hanging it.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });  // a guard, should it not end
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!forms.Main->isVisible());
  }

  // Closing the log window releases the log button. Pressing the button down again reopens the
  // window.
  void closingTheLogWindowRaisesTheLogButton() {
    TProgramFolder dir;
    TForms forms(dir.Path());
    forms.Main->btnLog->SetDown(true);
    forms.Main->btnLogClick();
    QVERIFY(forms.Log->isVisible());
    forms.Log->close();
    QVERIFY(!forms.Main->btnLog->Down());
    QVERIFY(!forms.Log->isVisible());
    forms.Main->btnLog->SetDown(true);
    forms.Main->btnLogClick();
    QVERIFY(forms.Log->isVisible());
  }
};

KIVO_TEST_MAIN(TStartupTest)
#include "tst_Startup.moc"
