/*
 * Implements the window-test helpers: a temporary program folder with writers for files, folders
 * and named pipes, and a watcher thread that frees stuck pipe opens. Scoped file-size and
 * capability limits restore the process state when destroyed. Chapter fixtures, settings access,
 * and wrappers that drive and record the forms complete the set. PrepareEnvironment must run
 * before the QApplication exists, so that QSettings and the platform plugin see the environment it
 * sets. The settings helpers and the forms then share that one private configuration folder.
 */
#include "TestSupport.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>

#include "ScrambleStream.h"
#include "platform/Help.h"
#include "platform/Screen.h"

namespace kivo::test {

// If the QTemporaryDir could not be created, this records a test failure and returns, leaving the
// object with an invalid path.
TProgramFolder::TProgramFolder() { QVERIFY(Dir.isValid()); }

QByteArray TProgramFolder::Path() const { return QFile::encodeName(Dir.path()); }

// mkpath creates every missing parent folder and still succeeds when the folder already exists.
void TProgramFolder::MakeDir(const QByteArray& relative) const { QDir().mkpath(QFile::decodeName(Path() + "/" + relative)); }

void TProgramFolder::CopyFrom(const QString& source) const {
  QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Write creates the parent folders, so nested source folders are rebuilt below this one.
    Write(QFile::encodeName(QDir(source).relativeFilePath(path)), f.readAll());
  }
}

QByteArray TProgramFolder::MakePipe(const QByteArray& relative) const { return test::MakePipe(Path() + "/" + relative); }

void TProgramFolder::Write(const QByteArray& relative, const QByteArray& bytes) const {
  const QString path = QFile::decodeName(Path() + "/" + relative);
  // QFile::open does not create folders, so the parents are made first. Truncate then replaces any
  // earlier content of the file.
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

QByteArray MakePipe(const QByteArray& path) {
  // mkfifo refuses a path that already exists, so whatever is there is removed first. Any failure
  // ends the whole test process through qFatal.
  QFile::remove(QFile::decodeName(path));
  if (mkfifo(path.constData(), 0600) != 0) qFatal("mkfifo %s failed", path.constData());
  return path;
}

TPipeWatch::TPipeWatch(std::vector<QByteArray> pipes, std::chrono::milliseconds limit)
    : Thread([this, pipes = std::move(pipes), limit] {
        std::unique_lock lock(Mutex);
        if (Wake.wait_for(lock, limit, [this] { return Done; })) return;
        // Every 50 ms until Stop(), both ends of each pipe are opened once, so a process end
        // blocked in open() finds its partner.
        while (!Wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return Done; })) {
          for (const QByteArray& pipe : pipes) {
            // Opening for writing without blocking succeeds only when a reader waits.
            int fd = open(pipe.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
              Stuck = true;
              close(fd);
            }
            // A writer that waited writes on: take everything up to its end.
            fd = open(pipe.constData(), O_RDONLY | O_NONBLOCK);
            if (fd < 0) continue;
            char buffer[4096];
            // Drains what a released writer sends. A read of 0 means no writer holds the pipe and
            // ends the loop at once, while data or EAGAIN means one does. At 10 ms per empty read,
            // the 500 tries bound the drain to about five seconds per pipe.
            for (int waits = 0; waits < 500; ++waits) {
              const ssize_t n = read(fd, buffer, sizeof buffer);
              if (n == 0) break;
              Stuck = true;
              if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            close(fd);
          }
        }
      }) {}

// Ignoring SIGXFSZ turns a write past the limit into a short write or an EFBIG error instead of
// ending the process. Only the soft limit changes; a value above the hard limit makes setrlimit
// fail, which stops the process.
TFileSizeLimit::TFileSizeLimit(std::uint64_t bytes) {
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) qFatal("getrlimit failed");
  Before = limit.rlim_cur;
  Handler = std::signal(SIGXFSZ, SIG_IGN);
  limit.rlim_cur = bytes;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) qFatal("setrlimit failed");
}

// Restores the saved soft limit and the previous signal disposition; failures here are not
// checked.
TFileSizeLimit::~TFileSizeLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = Before;
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, Handler);
}

namespace {
// Capabilities are the calling thread's own; the raw calls need no library.
bool Capabilities(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3], bool set) {
  // A version 3 header with pid 0 addresses the calling thread. data[0] holds capabilities 0 to
  // 31, which include CAP_DAC_OVERRIDE.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}
}  // namespace

TFileModesBind::TFileModesBind() {
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  // If the capabilities cannot be read, nothing changes and Dropped stays false.
  if (!Capabilities(data, false)) return;
  Effective = data[0].effective;
  // Only the effective bit of CAP_DAC_OVERRIDE is cleared. It stays permitted, so the destructor
  // can raise it again.
  data[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
  Dropped = Capabilities(data, true);
}

TFileModesBind::~TFileModesBind() {
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  // Restores only after a successful drop. The current sets are read again so that only the
  // effective mask is put back.
  if (!Dropped || !Capabilities(data, false)) return;
  data[0].effective = Effective;
  Capabilities(data, true);
}

bool TFileModesBind::Writable(const QByteArray& path) {
  // O_NONBLOCK keeps the probe from hanging on a named pipe. Because O_TRUNC is not used, an
  // opened file keeps its content.
  const int fd = open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) close(fd);
  return fd >= 0;
}

bool TPipeWatch::Stop() {
  {
    // Done is set under the mutex so the thread cannot miss it between checking its predicate and
    // starting to wait.
    const std::lock_guard lock(Mutex);
    Done = true;
  }
  Wake.notify_all();
  // After the first call the thread is no longer joinable, so the destructor's second Stop() just
  // returns the stored result.
  if (Thread.joinable()) Thread.join();
  return Stuck;
}

QByteArray ChapterText(const QByteArray& title, const QByteArray& genopt, const QByteArray& extraTags) {
  // Lines end in CR LF, and extraTags goes between DATE and GENOPT. The forty names supply the
  // initial letters that the chapter tests expect in the letter list.
  return "// a chapter for the tests\r\n"
         "TITLE \"" + title + "\";\r\n"
         "LINE1 \"Line one of " + title + "\";\r\n"
         "LINE2 \"Line two\";\r\n"
         "AUTHOR \"The Author\";\r\n"
         "DATE \"2026\";\r\n" + extraTags +
         "GENOPT \"" + genopt + "\";\r\n"
         "NAMES \"Aelar\" \"Berrian\" \"Carric\" \"Erevan\" \"Galinndan\" \"Hadarai\" \"Immeral\" \"Ivellios\" "
         "\"Laucian\" \"Mindartis\" \"Paelias\" \"Peren\" \"Quarion\" \"Riardon\" \"Rolen\" \"Soveliss\" "
         "\"Thamior\" \"Tharivol\" \"Theren\" \"Varis\" \"Adrie\" \"Althaea\" \"Anastrianna\" \"Andraste\" "
         "\"Antinua\" \"Bethrynna\" \"Birel\" \"Caelynn\" \"Drusilia\" \"Enna\" \"Felosial\" \"Ielenia\" "
         "\"Jelenneth\" \"Keyleth\" \"Leshanna\" \"Lia\" \"Meriele\" \"Mialee\" \"Naivara\" \"Quelenna\";\r\n";
}

QByteArray Scrambled(QByteArray plain) {
  // The key stream is seeded with the byte count, so the same text at another length scrambles
  // differently. The by-value copy is changed in place and returned.
  ScrambleStream(std::uint32_t(plain.size())).Apply(plain.data(), size_t(plain.size()));
  return plain;
}

QByteArray CompiledBytes(const QByteArray& title) {
  // Lays out three leading bytes, the header text ending in NUL, the title ending in NUL, and a
  // few trailing bytes. The explicit lengths keep the literal byte runs from being cut short at a
  // NUL.
  return QByteArray("\x01\x02\x03", 3) + "compiled header" + QByteArray(1, '\0') + title + QByteArray(1, '\0') +
         QByteArray("\x05\x06rest", 6);
}

namespace {
// This is a user-scope INI store. With XDG_CONFIG_HOME pointing at PrepareEnvironment's folder,
// its file lies there and not in the real user configuration.
QSettings Store() { return QSettings(QSettings::IniFormat, QSettings::UserScope, "Kivo"); }
}  // namespace

QString SettingsFile() { return Store().fileName(); }

void ResetSettings() {
  QSettings s = Store();
  s.clear();
  // sync() writes at once, so a QSettings that the window opens afterwards reads the same state.
  s.sync();
}

void WriteSetting(const QString& name, const QVariant& value) {
  QSettings s = Store();
  s.setValue(name, value);
  s.sync();
}

QVariant ReadSetting(const QString& name) { return Store().value(name); }

TForms::TForms(const QByteArray& programDir) {
  // The sleep hook is installed before the forms exist, so pauses during their construction are
  // recorded too. It captures this, so the destructor has to reset it.
  platform::SetSleepHook([this](unsigned ms) { Pauses.push_back(ms); });
  Main = new TForm1(nullptr, programDir);
  Log = new TForm2;
}

TForms::~TForms() {
  delete Log;
  delete Main;
  // Both forms are deleted first, and only then is the hook that appends to Pauses removed.
  platform::SetSleepHook({});
}

THelpRecorder::THelpRecorder() {
  // Each help call appends to the three parallel vectors at the same index. A help-file open is
  // recorded and reported as successful without opening anything.
  platform::SetHelpObserver([this](const platform::THelpCall& call) {
    Files.push_back(call.File);
    Commands.push_back(call.Command);
    Data.push_back(call.Data);
  });
  platform::SetHelpOpener([this](const QString& path) {
    Opened.push_back(path);
    return true;
  });
}

THelpRecorder::~THelpRecorder() {
  // Both hooks capture this, so they are cleared before the recorder's vectors go away.
  platform::SetHelpObserver({});
  platform::SetHelpOpener({});
}

void Choose(kivo::TComboBox* combo, const QString& text) {
  const int index = combo->findText(text);
  QVERIFY2(index >= 0, qPrintable("no item " + text));
  combo->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, which Qt sends only for user choices. It is emitted
  // here so that the form's handler runs.
  emit combo->activated(index);
}

QStringList Items(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

QStringList WindowState(const TForm1* form) {
  // Buttons and combo boxes come in findChildren order. Two states therefore compare equal only
  // when the same widgets are found in the same order.
  QStringList state{"page size " + form->ebxPageSize->text()};
  for (const QAbstractButton* b : form->findChildren<QAbstractButton*>())
    state << b->objectName() + (b->isChecked() ? " checked" : "");
  for (const QComboBox* c : form->findChildren<QComboBox*>()) state << c->objectName() + " " + c->currentText();
  const TCheckListBox* history = form->lbxHistory;
  for (int i = 0; i < history->count(); ++i)
    state << "name " + history->item(i)->text() + (history->Checked(i) ? " checked" : "");
  state << "current name " + QString::number(history->currentRow());
  return state;
}

void AnswerNextMessageBox(QString* text) {
  // A zero-delay timer fires only once an event loop runs, which here is the message box's own
  // loop. If no modal box is active at that moment, nothing happens.
  QTimer::singleShot(0, [text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (text) *text = box->text();
    box->accept();
  });
}

void PrepareEnvironment() {
  // The folder is static so it lives until the process ends, keeping settings written by any test
  // readable. A QT_QPA_PLATFORM already set by the caller is kept.
  static QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace kivo::test
