// Saving the checked names: the dialog and its seams, the extension rule, the overwrite
// prompt, the documents as written, failures and SaveDir.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QLineEdit>
#include <QTimer>
#include <deque>

#include "LoadedForm.h"
#include "SaveDocument.h"

using namespace kivo;
using namespace kivo::test;

namespace {

// The RTF header that each RTF document in these tests starts with. It holds a font table, with
// Courier New as f0 and Times New Roman as f1, and an info group whose title is the chapter name,
// Elves.
const QByteArray kHeader =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}{\\f1\\froman Times New Roman;}}"
    "{\\info{\\author Oskavi }{\\title Elves}{\\subject Kivo 3.4}}";
// The heading line that opens both the RTF and the plain-text documents. It is 17 bytes long,
// which the short-write rows below count on.
const QByteArray kLine1 = "Line one of Elves";

// Answers the save dialog and the overwrite prompt in place of a person, and records what
// they were asked.
struct TSaveScript {
  // Every request passed to the dialog seam, in order. Its size tells how often the dialog opened,
  // and each entry holds the folder, name and filter the dialog was given.
  std::vector<TSaveDialogRequest> Requests;
  // Answers are used front first. When none are left, Run returns a default TSaveDialogAnswer, and
  // the save treats that as a cancelled dialog.
  std::deque<TSaveDialogAnswer> Answers;
  // Each overwrite prompt as it was asked, so tests can check the wording and that the caption is
  // the bare file name.
  std::vector<std::pair<QString, QString>> Prompts;  // text, caption
  // When this queue is empty the prompt answers Cancel, so an overwrite nobody scripted is
  // declined.
  std::deque<int> PromptAnswers;

  // Replaces both of the form's seams with lambdas that hold this. They stay valid only while the
  // script lives, which is why TSaving keeps it beside the form it is bound to.
  explicit TSaveScript(TForm1* f) {
    // The QFileDialog itself is ignored. Only the request is recorded and a queued answer is
    // returned.
    f->SaveDialog.Run = [this](QFileDialog&, const TSaveDialogRequest& request) {
      Requests.push_back(request);
      if (Answers.empty()) return TSaveDialogAnswer{};
      const TSaveDialogAnswer answer = Answers.front();
      Answers.pop_front();
      return answer;
    };
    f->SaveDialog.MessageBox = [this](QWidget*, const QString& text, const QString& caption) {
      Prompts.emplace_back(text, caption);
      if (PromptAnswers.empty()) return int(QMessageBox::Cancel);
      const int answer = PromptAnswers.front();
      PromptAnswers.pop_front();
      return answer;
    };
  }
  // Queues an accepted answer. In these tests filter 1 means RTF and filter 2 means plain text.
  void Choose(const QString& file, int filter) { Answers.push_back({true, file, filter}); }
};

// Base classes are built before members, so F already exists when Script{F} installs its seams.
struct TSaving : TLoadedForm {
  // A temporary folder for the saved files, removed together with the fixture.
  QTemporaryDir Out;
  TSaveScript Script{F};

  QString OutPath(const QString& name) const { return Out.path() + "/" + name; }
  // Encoded as bytes because SaveDir is a QByteArray and is compared against this.
  QByteArray OutFolder() const { return QFile::encodeName(Out.path()); }
  // A file that cannot be opened reads as "<missing>", so it never compares equal to an expected
  // empty or short document.
  QByteArray Read(const QString& name) const {
    QFile f(OutPath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  void Write(const QString& name, const QByteArray& bytes) const {
    QFile f(OutPath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Names A (index 0) and B (index 1), both checked.
  void AddAandB() {
    // mniSelectAllClick then checks both entries, so every test built on this fixture starts with
    // two checked names.
    AddNames({"B", "A"});
    F->mniSelectAllClick();
  }
  // cmbSystem selects the statistics written under each name and cmbDesc the number of extra
  // lines. For example, Settings(0, 2) gives two fill lines per name and no statistics.
  void Settings(int system, int desc) {
    F->cmbSystem->setCurrentIndex(system);
    F->cmbDesc->setCurrentIndex(desc);
  }
};

}  // namespace

class TSaveTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before every test, so settings stored by one test never shape the next one's combo boxes.
  void init() { ResetSettings(); }

  // With system 0 and no extra lines the names form one section in four columns (\cols4),
  // separated by \line. The heading uses \fs48, which is RTF half-points, so 24 pt.
  void rtfListOfTwoNames() {
    TSaving t;
    t.AddAandB();
    t.Settings(0, 0);
    // The entered name has no extension and filter 1 is chosen, so the file is written as
    // names.rtf.
    t.Script.Choose(t.OutPath("names"), 1);
    t.F->mniSaveClick();
    QCOMPARE(t.Read("names.rtf"),
             kHeader + "\\pard\\f1\\fs48 " + kLine1 + "\\par\\line\\sect\\sbknone\\cols4\\f1\\fs20 A\\line B}");
    QCOMPARE(t.F->lblStatus->text(), QString("Saved"));
    QCOMPARE(t.Script.Requests.size(), size_t(1));
    // The first dialog opens in the program folder. After a successful save, SaveDir moves to the
    // folder that was written to.
    QCOMPARE(t.Script.Requests[0].InitialDir, QFile::decodeName(t.F->ProgramDir));
    QCOMPARE(t.Script.Requests[0].FilterIndex, 1);
    QCOMPARE(t.F->SaveDir, t.OutFolder());
    // No prompt appears because nothing stood at names.rtf.
    QVERIFY(t.Script.Prompts.empty());
  }

  void rtfListWhoseLastEntryIsNotChecked() {
    TSaving t;
    t.AddAandB();
    t.Settings(0, 0);
    // Unchecks B. The unchecked name is left out, but the \line before the closing brace stays.
    t.Toggle(1);
    t.Script.Choose(t.OutPath("a.rtf"), 1);
    t.F->mniSaveClick();
    QCOMPARE(t.Read("a.rtf"),
             kHeader + "\\pard\\f1\\fs48 " + kLine1 + "\\par\\line\\sect\\sbknone\\cols4\\f1\\fs20 A\\line }");
  }

  void rtfGenericBlock() {
    TSaving t;
    t.AddNames({"A"});
    t.F->mniSelectAllClick();
    t.Settings(1, 0);
    t.Script.Choose(t.OutPath("a.rtf"), 1);
    t.F->mniSaveClick();
    // The statistics line for system 1 is 71 bytes wide, the same width as the plain-text fill
    // lines. Its size is checked so that a change of width fails here first.
    const QByteArray race = QByteArray::fromStdString(StatisticsLines(1)[0]);
    QCOMPARE(race.size(), 71);
    // With a system chosen, each name gets its own block: the name at \fs24, then its statistics
    // in the f0 font, closed by \keep. \widowctrl appears only in this form of the document.
    QCOMPARE(t.Read("a.rtf"), kHeader + "\\widowctrl\\pard\\f1\\fs48 " + kLine1 + "\\par\\line " +
                                  "\\f1\\fs24 A\\sl300\\line\\f0\\fs20 " + race + "\\line \\par\\keep }");
  }

  void plainTextWithTwoDescriptionLines() {
    TSaving t;
    t.AddAandB();
    t.Settings(0, 2);
    t.Script.Choose(t.OutPath("a"), 2);
    t.F->mniSaveClick();
    // Each extra line is 71 bytes of 0x85, which the platform decoder maps to the ellipsis.
    const QByteArray fill(71, '\x85');
    const QByteArray block = "\r\n" + fill + "\r\n" + fill + "\r\n\r\n";
    // Plain text uses CR LF throughout. The heading is followed by a blank line, and each name's
    // block ends with one.
    QCOMPARE(t.Read("a.txt"), kLine1 + "\r\n\r\nA" + block + "B" + block);
  }

  void theSettingsBesideTheListShapeTheDocument() {
    TSaving t;
    t.AddNames({"C", "B", "\xC6rin"});
    t.Toggle(0);
    t.Toggle(2);
    // Row 1 is made current so the test can show afterwards that saving did not move the
    // selection.
    t.F->lbxHistory->setCurrentRow(1);
    const std::vector<bool> checks = t.Checks();
    // The expected document comes from BuildSaveDocument, fed the same settings and every name
    // with its check in list order, B included as false. This checks what the form hands over, not
    // the layout itself.
    t.Settings(3, 8);
    t.Script.Choose(t.OutPath("lej.txt"), 2);
    t.F->mniSaveClick();
    const QByteArray doc = t.Read("lej.txt");
    QCOMPARE(doc, QByteArray::fromStdString(BuildSaveDocument(SaveFormat::PlainText, {3, 8, 8}, kLine1.toStdString(),
                                                              "Elves", {{"\xC6rin", true}, {"B", false}, {"C", true}})));
    QVERIFY(doc.startsWith(kLine1 + "\r\n\r\n\xC6rin\r\nRace"));
    // Part of the system-3 statistics, where 0x85 bytes pad the gap between two fields.
    QVERIFY(doc.contains("Protection" + QByteArray(6, '\x85') + " Attack"));
    // Saving changes neither the list nor its checks.
    QCOMPARE(t.Checks(), checks);
    // CheckedCount is still 2, so the save recounted or toggled nothing.
    QCOMPARE(t.F->CheckedCount, 2);
    QCOMPARE(t.F->lbxHistory->currentRow(), 1);
  }

  // The filter picks the format, and an extension is added only when none was typed. A typed
  // extension is kept even when it disagrees with the filter, and a dot in a folder name does not
  // count as one.
  void extensionByFilter_data() {
    QTest::addColumn<QString>("entered");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("rtf");
    QTest::newRow("no extension, RTF") << "names" << 1 << "names.rtf" << true;
    QTest::newRow("no extension, text") << "names" << 2 << "names.txt" << false;
    QTest::newRow(".txt under RTF") << "list.txt" << 1 << "list.txt" << true;
    QTest::newRow(".rtf under text") << "list.rtf" << 2 << "list.rtf" << false;
    QTest::newRow("dot in the folder, RTF") << "dot.dir/names" << 1 << "dot.dir/names.rtf" << true;
    QTest::newRow("dot in the folder, text") << "dot.dir/names" << 2 << "dot.dir/names.txt" << false;
  }
  void extensionByFilter() {
    QFETCH(QString, entered);
    QFETCH(int, filter);
    QFETCH(QString, written);
    QFETCH(bool, rtf);
    TSaving t;
    // The folder must exist for the dot.dir rows to be written.
    QDir(t.Out.path()).mkdir("dot.dir");
    t.AddAandB();
    t.Script.Choose(t.OutPath(entered), filter);
    t.F->mniSaveClick();
    const QByteArray doc = t.Read(written);
    QCOMPARE(doc.startsWith("{\\rtf1"), rtf);
    QCOMPARE(doc.startsWith(kLine1 + "\r\n"), !rtf);
    // Exactly one file across both folders, so nothing was also written under a second name.
    QCOMPARE(QDir(t.Out.path()).entryList(QDir::Files).size() + QDir(t.OutPath("dot.dir")).entryList(QDir::Files).size(), 1);
    // SaveDir becomes the folder of the entered path, which is dot.dir for the last two rows.
    QCOMPARE(t.F->SaveDir, QFile::encodeName(QFileInfo(t.OutPath(entered)).path()));
  }

  // No answer is queued, so the single dialog run comes back cancelled.
  void cancelledDialogLeavesNoTrace() {
    TSaving t;
    t.AddAandB();
    t.F->SetStatus("Copied");
    t.F->mniSaveClick();
    QCOMPARE(t.Script.Requests.size(), size_t(1));
    QCOMPARE(t.F->lblStatus->text(), QString("Copied"));
    // A cancelled dialog leaves SaveDir in the program folder and keeps the status text.
    QCOMPARE(t.F->SaveDir, t.F->ProgramDir);
    QVERIFY(QDir(t.Out.path()).isEmpty());
  }

  // The first pick, names, becomes names.rtf, which already exists. The prompt is cancelled, the
  // dialog reopens with no name, and the second pick is confirmed with OK.
  void declinedOverwriteReopensTheDialogWithoutAName() {
    TSaving t;
    t.AddAandB();
    t.Settings(0, 0);
    // The old contents are made much longer than the new document, so leftover bytes would show if
    // the file were not truncated.
    t.Write("names.rtf", "the old contents, longer than the new document will be " + QByteArray(2000, 'x'));
    t.Script.Choose(t.OutPath("names"), 1);
    t.Script.PromptAnswers = {QMessageBox::Cancel, QMessageBox::Ok};
    t.Script.Choose(t.OutPath("names.rtf"), 1);
    t.F->mniSaveClick();
    QCOMPARE(t.Script.Requests.size(), size_t(2));
    QCOMPARE(t.Script.Requests[1].FileName, QString());
    QCOMPARE(t.Script.Prompts.size(), size_t(2));
    // The prompt's text is fixed and its caption is the bare file name.
    QCOMPARE(t.Script.Prompts[0].first, QString("The file is about to be overwritten."));
    QCOMPARE(t.Script.Prompts[0].second, QString("names.rtf"));
    // OK overwrites the file completely.
    QCOMPARE(t.Read("names.rtf"),
             kHeader + "\\pard\\f1\\fs48 " + kLine1 + "\\par\\line\\sect\\sbknone\\cols4\\f1\\fs20 A\\line B}");
    QCOMPARE(t.F->lblStatus->text(), QString("Saved"));
    QCOMPARE(t.F->SaveDir, t.OutFolder());
  }

  // Only one answer is queued. The prompt falls back to Cancel, and the reopened dialog gets the
  // default answer, so it is cancelled too.
  void declinedOverwriteThenCancelWritesNothing() {
    TSaving t;
    t.AddAandB();
    t.Write("names.txt", "old");
    t.F->SetStatus("Copied");
    t.Script.Choose(t.OutPath("names.txt"), 2);
    t.F->mniSaveClick();  // the prompt is declined, the reopened dialog cancelled
    QCOMPARE(t.Script.Requests.size(), size_t(2));
    QCOMPARE(t.Read("names.txt"), QByteArray("old"));
    QCOMPARE(t.F->lblStatus->text(), QString("Copied"));
    QCOMPARE(t.F->SaveDir, t.F->ProgramDir);
  }

  // The second run is offered the previous filter, 2. Its name is the path as entered, "first"
  // without the added .txt, and its folder is the SaveDir the first save set.
  void theDialogKeepsItsNameAndFilter() {
    TSaving t;
    t.AddAandB();
    t.Script.Choose(t.OutPath("first"), 2);
    t.F->mniSaveClick();
    t.F->mniSaveClick();  // cancelled
    QCOMPARE(t.Script.Requests.size(), size_t(2));
    QCOMPARE(t.Script.Requests[1].FilterIndex, 2);
    QCOMPARE(t.Script.Requests[1].FileName, t.OutPath("first"));
    QCOMPARE(t.Script.Requests[1].InitialDir, t.Out.path());
  }

  // The save dialog exists only while a save runs: a file dialog's folder model reads the
  // folder on the user-interface thread whenever a file appears there, hidden or not.
  void theDialogExistsOnlyWhileASaveRuns() {
    // Counts file dialogs and folder models that are children of the form. Either one would show a
    // dialog that outlives the command.
    TSaving t;
    const auto dialogs = [&t] {
      return t.F->findChildren<QFileDialog*>().size() + t.F->findChildren<QFileSystemModel*>().size();
    };
    QCOMPARE(dialogs(), 0);
    // Writing the log puts a file in the program folder, which is the moment a live folder model
    // would start reading.
    t.F->btnNextClick();  // the first name writes the log into the program folder
    QCOMPARE(dialogs(), 0);
    t.AddAandB();
    t.Write("names.txt", "old");
    std::vector<QFileDialog*> used;
    QStringList titles;
    // The first run picks an existing file, so the unscripted prompt declines and the dialog opens
    // again. The second run cancels.
    t.F->SaveDialog.Run = [&](QFileDialog& dialog, const TSaveDialogRequest&) {
      used.push_back(&dialog);
      titles << dialog.windowTitle() << dialog.nameFilters().join('|');
      // The dialog handed to Run must be the form's child named dlgSave for the whole command.
      if (t.F->findChild<QFileDialog*>("dlgSave") != &dialog) titles << "not the window's dlgSave";
      return used.size() == 1 ? TSaveDialogAnswer{true, t.OutPath("names.txt"), 2} : TSaveDialogAnswer{};
    };
    t.F->mniSaveClick();  // the overwrite is declined (the script's prompt), the dialog opens again
    QCOMPARE(used.size(), size_t(2));
    // Both runs of the command received the same dialog object.
    QCOMPARE(used[0], used[1]);  // one dialog for the whole command
    const QStringList asked = {"Save Names", "Rich Text Format (*.rtf)|Plain text (*.txt)"};
    QCOMPARE(titles, asked + asked);
    // After the command neither a dialog nor a folder model is left under the form.
    QCOMPARE(dialogs(), 0);
  }

  // The dialog types a file by its extension, never by what the file holds.
  void theDialogTypesFilesByTheirExtension() {
    // Each file's contents disagree with its extension, so a type read from the contents would
    // give a different answer.
    TSaving t;
    t.Write("a.kvo", "{\\rtf1\\ansi a chapter that looks like RTF}");
    t.Write("b.KVO", "%PDF-1.4 a chapter that looks like PDF");
    t.Write("c.rtf", "plain words");
    t.Write("noextension", "{\\rtf1\\ansi}");
    QDir(t.Out.path()).mkdir("folder.kvo");
    // The provider of the form's dlgSave decides the type column. Here it is asked directly, with
    // no dialog shown.
    const QAbstractFileIconProvider* types = t.F->dlgSave->iconProvider();
    QVERIFY(types);
    const auto type = [&](const QString& name) { return types->type(QFileInfo(t.OutPath(name))); };
    // .kvo matches in either case and gives "KVO File", even for contents that look like RTF or
    // PDF.
    QCOMPARE(type("a.kvo"), QString("KVO File"));
    QCOMPARE(type("b.KVO"), QString("KVO File"));
    QCOMPARE(type("c.rtf"), QMimeDatabase().mimeTypeForName("text/rtf").comment());
    // A file without an extension is just "File", even when it holds RTF.
    QCOMPARE(type("noextension"), QString("File"));
    // A folder named *.kvo is typed the way the default provider types a folder.
    QCOMPARE(type("folder.kvo"), QFileIconProvider().type(QFileInfo(t.OutPath("folder.kvo"))));
  }

  // The chosen folder does not exist, so the file cannot be created.
  void aFileThatCannotBeCreated() {
    TSaving t;
    t.AddAandB();
    const std::vector<bool> checks = t.Checks();
    t.F->SetStatus("Copied");
    t.Script.Choose(t.OutPath("missing/names"), 1);
    t.F->mniSaveClick();
    QCOMPARE(t.F->lblInfo1->text(), QString("FAILURE"));
    QCOMPARE(t.F->lblInfo2->text(), QString("Couldn't write to file"));
    // The info panel names the file as entered, "names", not the names.rtf the save tried to
    // write.
    QCOMPARE(t.F->lblInfo3->text(), QString("names"));
    QVERIFY(!t.F->pnlInfo->isHidden());
    QVERIFY(t.F->lblName->isHidden());
    QCOMPARE(t.F->lblStatus->text(), QString("Copied"));
    // SaveDir still moves to the chosen folder, even though it does not exist and the write
    // failed.
    QCOMPARE(t.F->SaveDir, QFile::encodeName(t.OutPath("missing")));
    // A failed save leaves the checks and the list as they were.
    QCOMPARE(t.Checks(), checks);
    QCOMPARE(t.F->lbxHistory->count(), 2);
  }

  void aFailingWriteIsNotReportedAsSaved() {
    // Each write to /dev/full fails with "no space". The test is skipped on systems without it.
    if (!QFileInfo::exists("/dev/full")) QSKIP("no /dev/full here");
    TSaving t;
    t.AddAandB();
    t.F->SetStatus("Copied");
    // The link makes full.txt exist, so the prompt is asked and answered OK before the write
    // fails.
    QVERIFY(QFile::link("/dev/full", t.OutPath("full.txt")));
    t.Script.Choose(t.OutPath("full.txt"), 2);
    t.Script.PromptAnswers = {QMessageBox::Ok};
    t.F->mniSaveClick();
    QCOMPARE(t.F->lblInfo1->text(), QString("FAILURE"));
    QCOMPARE(t.F->lblInfo2->text(), QString("Couldn't write to file"));
    QCOMPARE(t.F->lblInfo3->text(), QString("full.txt"));
    QCOMPARE(t.F->lblStatus->text(), QString("Copied"));
    // SaveDir moves to the chosen folder even though the write failed.
    QCOMPARE(t.F->SaveDir, t.OutFolder());
  }

  // A named pipe in the file's place: the save neither waits for a reader nor feeds one, and
  // says it could not write, as for a file that cannot be created.
  void aTargetThatIsNoRegularFileIsNotWritten_data() {
    // Whether a reader holds the pipe open while the save runs.
    QTest::addColumn<bool>("reader");
    QTest::newRow("nobody reads the pipe") << false;
    QTest::newRow("the pipe is read") << true;
  }
  void aTargetThatIsNoRegularFileIsNotWritten() {
    QFETCH(bool, reader);
    TSaving t;
    t.AddAandB();
    const std::vector<bool> checks = t.Checks();
    t.F->SetStatus("Copied");
    // The FIFO stands where the entered name "names" ends up, names.rtf.
    const QByteArray pipe = MakePipe(QFile::encodeName(t.OutPath("names.rtf")));
    // Opening the read end non-blocking returns at once, even though no writer exists yet. With a
    // reader present, an open for writing would succeed rather than block.
    const int end = reader ? open(pipe.constData(), O_RDONLY | O_NONBLOCK) : -1;
    t.Script.Choose(t.OutPath("names"), 1);
    t.Script.PromptAnswers = {QMessageBox::Ok};
    // Stop reports whether the watch had to free a save that blocked.
    TPipeWatch watch({pipe}, std::chrono::seconds(5));  // frees a save stuck in opening the pipe
    t.F->mniSaveClick();
    QVERIFY2(!watch.Stop(), "the save waited for a reader");
    if (reader) {
      char byte = 0;
      // A result of 0 (no writer) or -1 (nothing to read) both mean no byte of the document
      // reached the pipe.
      const ssize_t got = read(end, &byte, 1);
      close(end);
      QVERIFY2(got <= 0, "the document went into the pipe");
    }
    QCOMPARE(t.Script.Prompts.size(), size_t(1));  // something of that name is there
    QCOMPARE(t.F->lblInfo1->text(), QString("FAILURE"));
    QCOMPARE(t.F->lblInfo2->text(), QString("Couldn't write to file"));
    QCOMPARE(t.F->lblInfo3->text(), QString("names"));
    QCOMPARE(t.F->lblStatus->text(), QString("Copied"));
    QCOMPARE(t.F->SaveDir, t.OutFolder());
    QCOMPARE(t.Checks(), checks);
    struct stat st {};
    // The FIFO is still in place. It was not removed or replaced by a regular file.
    QVERIFY(stat(pipe.constData(), &st) == 0 && S_ISFIFO(st.st_mode));
  }

  // A disk that is full, or fills up while the list is written: the save says it could not
  // write. A file this save created is removed, so that no shorter list that looks valid is
  // left; a file the user agreed to overwrite keeps what was written of it.
  void aShortWriteIsNotReportedAsSaved_data() {
    // Whether names.txt already exists, and so has to be confirmed over.
    QTest::addColumn<bool>("existed");
    QTest::addColumn<int>("room");  // bytes a file may grow to
    QTest::newRow("new file, full disk") << false << 0;
    // 22 bytes are the 17-byte heading, CR LF CR LF, and "A".
    QTest::newRow("new file, cut after the first name") << false << 22;  // the heading and "A"
    // Room 8 leaves the existing file holding the first 8 bytes of the heading, "Line one".
    QTest::newRow("overwritten file, cut") << true << 8;
  }
  void aShortWriteIsNotReportedAsSaved() {
    QFETCH(bool, existed);
    QFETCH(int, room);
    TSaving t;
    t.AddAandB();
    t.Settings(0, 0);
    t.F->SetStatus("Copied");
    if (existed) t.Write("names.txt", "an older list of names");
    t.Script.Choose(t.OutPath("names.txt"), 2);
    // The first OK confirms the overwrite in the existing-file row. The second covers the retry,
    // which meets a file again only in that row.
    t.Script.PromptAnswers = {QMessageBox::Ok, QMessageBox::Ok};
    {
      // The size limit lasts only for this block, so the retry below writes with no limit.
      const TFileSizeLimit limit(room);
      t.F->mniSaveClick();
    }
    // A prompt is asked only when the file existed before the failing save.
    QCOMPARE(t.Script.Prompts.size(), size_t(existed ? 1 : 0));
    QCOMPARE(t.F->lblInfo1->text(), QString("FAILURE"));
    QCOMPARE(t.F->lblInfo2->text(), QString("Couldn't write to file"));
    QCOMPARE(t.F->lblInfo3->text(), QString("names.txt"));
    QCOMPARE(t.F->lblStatus->text(), QString("Copied"));
    QCOMPARE(t.F->SaveDir, t.OutFolder());
    if (existed)
      QCOMPARE(t.Read("names.txt"), (kLine1 + "\r\n").left(room));
    else
      QCOMPARE(QDir(t.Out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
               QStringList());
    // With room on the disk the same save writes the whole list.
    t.Script.Choose(t.OutPath("names.txt"), 2);
    t.F->mniSaveClick();
    // With system 0 and no extra lines, plain text puts each checked name on a line of its own.
    QCOMPARE(t.Read("names.txt"), kLine1 + "\r\n\r\nA\r\nB\r\n");
    QCOMPARE(t.F->lblStatus->text(), QString("Saved"));
  }

  void rtfTitleAndNamesAreEscaped() {
    TSaving t;
    // A loose chapter file whose title contains braces.
    t.Dir.Write("north.kvo", ChapterText("Elves {North}"));
    // The Unbound book lists chapter files lying loose in the program folder.
    Choose(t.F->cmbBook, "Unbound");  // lists the new chapter
    Choose(t.F->cmbChapter, "Elves {North}");
    // The name holds a closing brace and a backslash.
    t.AddNames({"Ka}r\\n"});
    t.F->mniSelectAllClick();
    t.Settings(0, 0);
    t.Script.Choose(t.OutPath("n.rtf"), 1);
    t.F->mniSaveClick();
    const QByteArray doc = t.Read("n.rtf");
    // Braces and backslashes are escaped with a backslash in the title, the heading and the names.
    // The name's backslash becomes a double backslash, so "\n" is not read as a control word.
    QVERIFY(doc.contains("{\\title Elves \\{North\\}}"));
    QVERIFY(doc.contains("\\fs48 Line one of Elves \\{North\\}\\par"));
    QVERIFY(doc.endsWith("\\fs20 Ka\\}r\\\\n}"));
  }

  // Runs the real message box. The zero-delay timer fires once the box's modal loop runs, records
  // its properties and clicks OK.
  void theMessageBoxAsksWithCancelAsDefault() {
    QWidget parent;
    QString title, text;
    bool warning = false, cancelIsDefault = false, okAndCancel = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      title = box->windowTitle();
      text = box->text();
      warning = box->icon() == QMessageBox::Warning;
      // Both sides are compared as QAbstractButton pointers.
      cancelIsDefault = static_cast<QAbstractButton*>(box->defaultButton()) == box->button(QMessageBox::Cancel);
      okAndCancel = box->standardButtons() == (QMessageBox::Ok | QMessageBox::Cancel);
      box->button(QMessageBox::Ok)->click();
    });
    QCOMPARE(ShowOkCancelMessage(&parent, "The file is about to be overwritten.", "names.rtf"), int(QMessageBox::Ok));
    QCOMPARE(title, QString("names.rtf"));
    QCOMPARE(text, QString("The file is about to be overwritten."));
    QVERIFY(warning && cancelIsDefault && okAndCancel);
  }

  // Asked without a name, the dialog shows none, also after a save that named a file.
  void theDialogOpensWithTheNameItIsGiven() {
    // Each answer schedules its timer before RunSaveDialog starts the dialog's modal loop.
    TSaving t;
    QStringList shown;
    const auto answer = [&](const QString& file) {
      QTimer::singleShot(0, [&shown, file] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        if (!name) return;
        shown << name->text();
        // An empty answer rejects the dialog after recording the name it showed.
        if (file.isEmpty()) return dialog->reject();
        name->setText(file);
        QMetaObject::invokeMethod(dialog, "accept");
      });
    };
    answer("first.rtf");
    // The request gives the folder, then the name to show, then the filter index.
    QVERIFY(RunSaveDialog(*t.F->dlgSave, {t.Out.path(), "", 1}).Accepted);
    answer("");
    QVERIFY(!RunSaveDialog(*t.F->dlgSave, {t.Out.path(), "", 1}).Accepted);
    answer("");
    QVERIFY(!RunSaveDialog(*t.F->dlgSave, {t.Out.path(), "given.txt", 2}).Accepted);
    // The second run shows no name, even though the run before it accepted first.rtf.
    QCOMPARE(shown, QStringList({"", "", "given.txt"}));
  }

  // The filter index counts from 1, so 2 selects the second filter, the plain-text one.
  void theDialogOpensInSaveDirWithItsFilter() {
    TSaving t;
    QString title, directory, filter;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      title = dialog->windowTitle();
      directory = dialog->directory().absolutePath();
      filter = dialog->selectedNameFilter();
      // Selects a full path in the output folder and accepts it, as a person typing a name would.
      dialog->selectFile(t.OutPath("chosen"));
      QMetaObject::invokeMethod(dialog, "accept");
    });
    const TSaveDialogAnswer answer = RunSaveDialog(*t.F->dlgSave, {t.Out.path(), "", 2});
    QCOMPARE(title, QString("Save Names"));
    QCOMPARE(directory, QDir(t.Out.path()).absolutePath());
    QCOMPARE(filter, QString("Plain text (*.txt)"));
    QVERIFY(answer.Accepted);
    QCOMPARE(answer.FileName, t.OutPath("chosen"));
    QCOMPARE(answer.FilterIndex, 2);
  }
};

KIVO_TEST_MAIN(TSaveTest)
#include "tst_Save.moc"
