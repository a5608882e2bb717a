// The platform layer: the Windows-1252 decoder, the directory search, the file writer, the settings key.
#include <optional>

#include "TestSupport.h"
#include "platform/AnsiText.h"
#include "platform/FindFiles.h"
#include "platform/Settings.h"

using namespace kivo::platform;
using namespace kivo::test;

class TPlatformTest : public QObject {
  Q_OBJECT

 private slots:
  void decoderKeepsEveryByte() {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    const QString text = FromAnsi(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(text[0x80], QChar(0x20AC));
    QCOMPARE(text[0x85], QChar(0x2026));
    QCOMPARE(text[0x8A], QChar(0x0160));
    QCOMPARE(text[0x9F], QChar(0x0178));
    QCOMPARE(text[0x81], QChar(0x0081));  // undefined in the code page: kept as its C1 code point
    QCOMPARE(text[0xE4], QChar(0x00E4));
    QCOMPARE(ToAnsi(text), all);
    QCOMPARE(ToAnsi(QString("\u4E2D")), QByteArray("?"));
  }

  void searchMatchesWithoutCaseAndKeepsDotEntries() {
    TProgramFolder dir;
    dir.Write("a.KVO", "x");
    dir.Write("b.kvo", "x");
    dir.Write(".c.kvo", "x");
    dir.Write("d.kvox", "x");
    dir.MakeDir("e.kvo");
    dir.MakeDir(".hidden");
    const QByteArray path = dir.Path() + "/";
    QStringList found;
    for (const TSearchRec& r : FindFiles(path, "*.kvo", faAnyFile)) found << QString(r.Name) + (r.IsFolder ? "/" : "");
    found.sort();
    QCOMPARE(found, QStringList({".c.kvo", "a.KVO", "b.kvo", "e.kvo/"}));
    found.clear();
    for (const TSearchRec& r : FindFiles(path, "*", faNormal)) found << QString(r.Name);
    found.sort();
    QCOMPARE(found, QStringList({".", "..", "a.KVO", "b.kvo", "d.kvox", "e.kvo"}));
    QCOMPARE(ExistingFileNoCase(path + "A.kvo"), path + "a.KVO");
    QCOMPARE(ExistingFileNoCase(path + "missing.kvo"), QByteArray());
    QCOMPARE(ExistingFileNoCase(path + "E.KVO"), QByteArray());  // a folder is no file
  }

  void readFileStart() {
    TProgramFolder dir;
    dir.Write("f", "0123456789");
    QByteArray bytes;
    qint64 size = 0;
    QVERIFY(ReadFileStart(dir.Path() + "/f", 4, bytes, &size));
    QCOMPARE(bytes, QByteArray("0123"));
    QCOMPARE(size, 10);
    QVERIFY(ReadFileStart(dir.Path() + "/f", -1, bytes));
    QCOMPARE(bytes, QByteArray("0123456789"));
    QVERIFY(!ReadFileStart(dir.Path() + "/none", -1, bytes));
    QVERIFY(!ReadFileStart(dir.Path(), -1, bytes));
  }

  // A file is created only where nothing stands, and only a file so created is removed
  // when it cannot be written whole; whatever else stands there stays as it was.
  void writeWholeFile_data() {
    QTest::addColumn<QByteArray>("there");  // "", "old" (a file with that text), "link", "folder"
    QTest::addColumn<bool>("replace");
    QTest::addColumn<int>("room");  // bytes a file may grow to; -1 for no limit
    QTest::addColumn<bool>("written");
    QTest::addColumn<QByteArray>("left");  // the file's text afterwards, "-" for no file
    QTest::newRow("nothing there") << QByteArray() << false << -1 << true << QByteArray("new list");
    QTest::newRow("nothing there, cut") << QByteArray() << false << 3 << false << QByteArray("-");
    QTest::newRow("nothing there, full") << QByteArray() << true << 0 << false << QByteArray("-");
    QTest::newRow("a file, refused") << QByteArray("old") << false << -1 << false << QByteArray("old");
    QTest::newRow("a file, replaced") << QByteArray("old") << true << -1 << true << QByteArray("new list");
    QTest::newRow("a file, replaced, cut") << QByteArray("old") << true << 3 << false << QByteArray("new");
    QTest::newRow("a link to nowhere") << QByteArray("link") << false << -1 << false << QByteArray("-");
    QTest::newRow("a folder") << QByteArray("folder") << true << -1 << false << QByteArray("-");
  }
  void writeWholeFile() {
    QFETCH(QByteArray, there);
    QFETCH(bool, replace);
    QFETCH(int, room);
    QFETCH(bool, written);
    QFETCH(QByteArray, left);
    TProgramFolder dir;
    const QByteArray path = dir.Path() + "/f";
    if (there == "link")
      QVERIFY(QFile::link("nowhere", QFile::decodeName(path)));
    else if (there == "folder")
      dir.MakeDir("f");
    else if (!there.isEmpty())
      dir.Write("f", there);
    {
      std::optional<TFileSizeLimit> limit;
      if (room >= 0) limit.emplace(room);
      QCOMPARE(WriteWholeFile(path, "new list", replace ? TIfExists::Replace : TIfExists::Refuse), written);
    }
    QByteArray bytes;
    QCOMPARE(ReadFileStart(path, -1, bytes) ? bytes : QByteArray("-"), left);
    const QFileInfo info(QFile::decodeName(path));
    QCOMPARE(info.isSymLink(), there == "link");
    QCOMPARE(info.isDir(), there == "folder");
    QVERIFY(!QFileInfo::exists(QFile::decodeName(dir.Path() + "/nowhere")));  // not made through the link
  }

  void settingsKey() {
    ResetSettings();
    WriteSetting("Text", "abc");
    WriteSetting("Number", "-12");
    TRegistry registry;
    QVERIFY(registry.OpenKey("Software\\Kivo", true));
    QVERIFY(registry.ValueExists("Text"));
    QCOMPARE(registry.ReadInteger("Text"), std::optional<int>());  // not an integer: as if missing
    QCOMPARE(registry.ReadInteger("Number"), std::optional<int>(-12));
    QCOMPARE(registry.ReadInteger("Missing"), std::optional<int>());
    registry.WriteInteger("Written", 7);
    registry.CloseKey();
    QCOMPARE(ReadSetting("Written").toInt(), 7);
    QCOMPARE(QFileInfo(SettingsFile()).fileName(), QString("Kivo.ini"));
  }

  // Qt adds an explicitly set display name to every window's caption ("list_all.rtf — Kivo");
  // none is set, so captions are exactly the texts given. Unset, it follows the program's name.
  void captionsGetNoDisplayName() {
    QCOMPARE(QCoreApplication::applicationName(), QString("Kivo"));
    QCoreApplication::setApplicationName("Other");
    const QString display = QGuiApplication::applicationDisplayName();
    QCoreApplication::setApplicationName("Kivo");
    QCOMPARE(display, QString("Other"));
  }

  void bookLineReader_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b", "", ""};
    QTest::newRow("no end") << QByteArray("a\r\nb") << QStringList{"a", "b", "", ""};
    QTest::newRow("bare CR") << QByteArray("a\rxb\r\n") << QStringList{"a", "b", "", ""};
    QTest::newRow("LF only") << QByteArray("a\nb\n") << QStringList{"a\nb\n", "", "", ""};
    QTest::newRow("empty first") << QByteArray("\r\nb") << QStringList{"", "b", "", ""};
  }
  void bookLineReader() {
    QFETCH(QByteArray, data);
    QFETCH(QStringList, lines);
    qsizetype pos = 0;
    QStringList read;
    for (int i = 0; i < 4; ++i) read << QString(TForm1::ReadBookLine(data, pos));
    QCOMPARE(read, lines);
  }
};

KIVO_TEST_MAIN(TPlatformTest)
#include "tst_Platform.moc"
