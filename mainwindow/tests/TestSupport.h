// Shared pieces of the window tests: a temporary program folder, chapter files,
// settings in a private configuration folder, and the form pair under test.
#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QTextEdit>

#include "Application.h"
#include "KivoChapter.h"
#include "platform/AnsiText.h"
#include "Logview.h"
#include "Maindlg.h"

namespace kivo::test {

// A program folder of its own, removed at the end of the test.
class TProgramFolder {
 public:
  TProgramFolder();
  QByteArray Path() const;  // without a trailing separator
  // Writes a file (folders are created); `relative` uses '/'.
  void Write(const QByteArray& relative, const QByteArray& bytes) const;
  void MakeDir(const QByteArray& relative) const;
  // Copies every file below `source` to the same place in this folder.
  void CopyFrom(const QString& source) const;
  // Puts a named pipe in the place of `relative` and returns its full path.
  QByteArray MakePipe(const QByteArray& relative) const;

 private:
  QTemporaryDir Dir;
};

// A named pipe at `path` (any file there is removed first); returns the path.
QByteArray MakePipe(const QByteArray& path);

// Once the time limit has passed, opens the named pipes from the other end again and again,
// which frees a reader or a writer stuck in opening one; Stop() tells whether any was stuck.
class TPipeWatch {
 public:
  TPipeWatch(std::vector<QByteArray> pipes, std::chrono::milliseconds limit);
  ~TPipeWatch() { Stop(); }
  bool Stop();

 private:
  std::mutex Mutex;
  std::condition_variable Wake;
  bool Done = false;
  std::atomic<bool> Stuck = false;
  std::thread Thread;
};

// While it lives, files may grow to `bytes` bytes only: a larger write comes back short and
// the next one fails, as on a disk that has just filled up (its signal is ignored meanwhile).
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(std::uint64_t bytes);
  ~TFileSizeLimit();
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  std::uint64_t Before = 0;
  void (*Handler)(int) = nullptr;
};

// While it lives, the calling thread may write only the files whose mode lets it, even as
// root: root's override of file modes is set aside, so that a file of mode 0444 stands for
// one of another user or in a read-only folder. Writable() tells whether `path` can be
// opened for writing all the same (then such a test cannot run here).
class TFileModesBind {
 public:
  TFileModesBind();
  ~TFileModesBind();
  TFileModesBind(const TFileModesBind&) = delete;
  TFileModesBind& operator=(const TFileModesBind&) = delete;
  static bool Writable(const QByteArray& path);

 private:
  bool Dropped = false;
  std::uint32_t Effective = 0;
};

// A plain chapter file with the given title, options and names.
QByteArray ChapterText(const QByteArray& title, const QByteArray& genopt = "STRUCTGEN FIT:2",
                       const QByteArray& extraTags = "");
// The same bytes scrambled with the chapter key stream.
QByteArray Scrambled(QByteArray plain);
// A compiled chapter's leading bytes as the list reads them: three bytes, header, title.
QByteArray CompiledBytes(const QByteArray& title);

// Settings: the file behind "Software\Kivo"; cleared by ResetSettings.
QString SettingsFile();
void ResetSettings();
void WriteSetting(const QString& name, const QVariant& value);
QVariant ReadSetting(const QString& name);

// The two windows on a program folder; pauses recorded instead of slept, help calls
// recorded instead of opened.
struct TForms {
  explicit TForms(const QByteArray& programDir);
  ~TForms();
  TForm1* Main = nullptr;
  TForm2* Log = nullptr;
  std::vector<unsigned> Pauses;
};

struct THelpRecorder {
  THelpRecorder();
  ~THelpRecorder();
  std::vector<QByteArray> Files;
  std::vector<unsigned> Commands;
  std::vector<unsigned long> Data;
  std::vector<QString> Opened;
};

// Picks an item of a combo box by its text and runs the change handler, as a user would.
void Choose(kivo::TComboBox* combo, const QString& text);
QStringList Items(const QComboBox* combo);

// What the user can change in the main window: the page-size text, every check box, radio and
// toggle button, every list's choice, and the history's names with their checks and its
// current entry.
QStringList WindowState(const TForm1* form);

// Answers the next modal message box (OK) from the event loop; returns its text via `text`.
void AnswerNextMessageBox(QString* text);

// Sets the test environment before the application object exists.
void PrepareEnvironment();

}  // namespace kivo::test

#define KIVO_TEST_MAIN(TestClass)                       \
  int main(int argc, char** argv) {                     \
    kivo::test::PrepareEnvironment();                   \
    QApplication app(argc, argv);                       \
    kivo::InitApplication(app);                         \
    TestClass tc;                                       \
    return QTest::qExec(&tc, argc, argv);               \
  }
