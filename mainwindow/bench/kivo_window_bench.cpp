// Speed of the main window, measured against its targets:
//  - start-up with 64 books of 256 chapters each stays under 1 s;
//  - a page of 1000 names is shown within the engine's own time plus 50 ms;
//  - with 10 000 chapter files in the program folder, the event loop never stalls for more
//    than 100 ms when a file appears there (a file of its own, the log, a compiled chapter).
// Runs headless; prints the figures and their ratio to the target. `kivo_window_bench
// large-folder` runs only the last case.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Application.h"
#include "KivoChapter.h"
#include "Logview.h"
#include "Maindlg.h"
#include "platform/Screen.h"

namespace {

QByteArray Chapter(int book, int chapter) {
  const QByteArray title = "Chapter " + QByteArray::number(book) + "-" + QByteArray::number(chapter);
  return "TITLE \"" + title + "\";\r\nLINE1 \"One\";\r\nLINE2 \"Two\";\r\nAUTHOR \"Bench\";\r\nDATE \"2026\";\r\n"
         "GENOPT \"STRUCTGEN STATGEN FIT:1\";\r\n"
         "NAMES \"Aelar\" \"Berrian\" \"Carric\" \"Erevan\" \"Galinndan\" \"Hadarai\" \"Immeral\" \"Ivellios\" "
         "\"Laucian\" \"Mindartis\" \"Paelias\" \"Peren\" \"Quarion\" \"Riardon\" \"Rolen\" \"Soveliss\" "
         "\"Thamior\" \"Tharivol\" \"Theren\" \"Varis\" \"Adrie\" \"Althaea\" \"Anastrianna\" \"Andraste\";\r\n";
}

void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// The event loop run for `ms` with a 10 ms timer: its longest gap between two ticks, and
// when (from the start) the last gap over 50 ms ended, i.e. when the loop became idle.
struct TLoopRun {
  double LongestGap = 0;
  double BusyUntil = 0;
};

TLoopRun RunLoop(int ms) {
  TLoopRun run;
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0;
  const auto tick = [&] {
    const qint64 now = clock.nsecsElapsed();
    const double gap = (now - last) / 1e6;
    run.LongestGap = std::max(run.LongestGap, gap);
    if (gap > 50) run.BusyUntil = now / 1e6;
    last = now;
  };
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, tick);
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  timer.start();
  loop.exec();
  tick();
  return run;
}

// A program folder of 10 000 chapter files, opened as the program folder (the current
// directory, as at a normal start): how long from start-up until the event loop is idle, and the
// longest stall of its event loop after a file appears in the folder, after the first single
// name creates the log and after a chapter load writes a compiled chapter; then the same with
// the save dialog shown on that folder.
void LargeProgramFolder() {
  constexpr int kFiles = 10000, kRounds = 3;
  QTemporaryDir dir;
  for (int c = 0; c < kFiles; ++c) Write(dir.path() + QString("/c%1.kvo").arg(c, 5, 10, QChar('0')), Chapter(0, c));
  const QString before = QDir::currentPath();
  QDir::setCurrent(dir.path());
  const QString log = dir.path() + "/!kvo_log.txt";

  std::vector<double> construct, busy, busyGap, fileGap, bookOpen, firstName, logGap, compile, compiledGap,
      dialogBusy, dialogFileGap;
  for (int round = 0; round < kRounds; ++round) {
    QFile::remove(log);
    QElapsedTimer t;
    t.start();
    auto* form = new TForm1;
    auto* logForm = new TForm2;
    construct.push_back(t.nsecsElapsed() / 1e6);
    const TLoopRun run = RunLoop(4000);
    busy.push_back(construct.back() + run.BusyUntil);
    busyGap.push_back(run.LongestGap);

    Write(dir.path() + QString("/appeared%1.txt").arg(round), "a file of its own");
    fileGap.push_back(RunLoop(3000).LongestGap);

    t.restart();
    form->cmbBook->setCurrentIndex(form->cmbBook->findText("Unbound"));
    form->cmbBookChange();
    bookOpen.push_back(t.nsecsElapsed() / 1e6);
    RunLoop(1000);
    // Each round loads two chapters that have no compiled chapter yet (the list is the same
    // in every round: a compiled chapter beside its chapter file is not listed).
    const auto load = [&](int item) {
      form->cmbChapter->setCurrentIndex(item);
      QElapsedTimer c;
      c.start();
      form->cmbChapterChange();
      compile.push_back(c.nsecsElapsed() / 1e6);
      if (!form->Chapter->Loaded) std::printf("  (chapter %d did not load)\n", item);
    };
    load(2 * round);
    RunLoop(3000);
    t.restart();
    form->btnNextClick();
    firstName.push_back(t.nsecsElapsed() / 1e6);
    logGap.push_back(RunLoop(4000).LongestGap);
    load(2 * round + 1);
    compiledGap.push_back(RunLoop(3000).LongestGap);

    // The save dialog, shown on the folder, lists it and follows its changes.
    QFileDialog& dialog = *form->dlgSave;
    dialog.setDirectory(dir.path());
    dialog.show();
    dialogBusy.push_back(RunLoop(4000).BusyUntil);
    Write(dir.path() + QString("/shown%1.txt").arg(round), "a file while the dialog shows");
    dialogFileGap.push_back(RunLoop(3000).LongestGap);
    dialog.hide();

    delete logForm;
    delete form;
  }
  QDir::setCurrent(before);

  std::printf("program folder of %d chapter files, %d rounds (median, max):\n", kFiles, kRounds);
  std::printf("  start-up (constructor, scans included): %.0f ms, %.0f ms\n", Median(construct), Max(construct));
  std::printf("  from start-up to an idle event loop: %.0f ms, %.0f ms (longest stall after start-up %.0f ms)\n",
              Median(busy), Max(busy), Max(busyGap));
  const auto stall = [](const char* what, const std::vector<double>& v) {
    std::printf("  longest stall %s: %.0f ms, %.0f ms (target 100 ms, ratio %.2f)\n", what, Median(v), Max(v),
                Max(v) / 100.0);
  };
  stall("after a file appears", fileGap);
  stall("after the first single name creates the log", logGap);
  stall("after a compiled chapter is written", compiledGap);
  std::printf("  opening the unbound book (chapter scan): %.0f ms; loading a chapter (compile): %.0f ms; "
              "first single name: %.0f ms\n",
              Median(bookOpen), Median(compile), Median(firstName));
  std::printf("  save dialog shown on the folder: busy %.0f ms, %.0f ms; longest stall after a file appears "
              "%.0f ms, %.0f ms\n",
              Median(dialogBusy), Max(dialogBusy), Median(dialogFileGap), Max(dialogFileGap));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir config, dir;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  QApplication app(argc, argv);
  kivo::InitApplication(app);
  kivo::platform::SetSleepHook([](unsigned) {});  // the fixed 500 ms pauses are not ours to measure
  if (argc > 1 && std::strcmp(argv[1], "large-folder") == 0) {
    LargeProgramFolder();
    return 0;
  }

  for (int b = 0; b < 64; ++b) {
    const QString book = dir.path() + QString("/book%1").arg(b, 2, 10, QChar('0'));
    QDir().mkpath(book);
    Write(book + "/book.dat", "Book " + QByteArray::number(b) + "\r\nInfo\r\n\r\nBench\r\n");
    for (int c = 0; c < 256; ++c) Write(book + QString("/c%1.kvo").arg(c, 3, 10, QChar('0')), Chapter(b, c));
  }
  const QByteArray programDir = QFile::encodeName(dir.path());

  std::vector<double> startup, bookOpen;
  for (int run = 0; run < 5; ++run) {
    QElapsedTimer t;
    t.start();
    auto* form = new TForm1(nullptr, programDir);
    startup.push_back(t.nsecsElapsed() / 1e6);
    t.restart();
    form->cmbBook->setCurrentIndex(run);
    form->cmbBookChange();
    bookOpen.push_back(t.nsecsElapsed() / 1e6);
    delete form;
  }
  std::printf("start-up, 64 books x 256 chapters: %.1f ms (target 1000 ms, ratio %.3f)\n", Median(startup),
              Median(startup) / 1000.0);
  std::printf("opening one book of 256 chapters (pause excluded): %.1f ms\n", Median(bookOpen));

  auto* form = new TForm1(nullptr, programDir);
  auto* log = new TForm2;
  form->cmbBook->setCurrentIndex(0);
  form->cmbBookChange();
  form->cmbChapter->setCurrentIndex(0);
  form->cmbChapterChange();
  std::vector<double> engine, page;
  for (int run = 0; run < 7; ++run) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 1000; ++i) form->GenerateName(1000);
    engine.push_back(t.nsecsElapsed() / 1e6);
    form->cmbChapterChange();  // a fresh, empty list for the page
    form->ebxPageSize->setText("1000");
    t.restart();
    form->btnStorePageClick();
    page.push_back(t.nsecsElapsed() / 1e6);
  }
  const double overhead = Median(page) - Median(engine);
  std::printf("page of 1000 names: engine %.1f ms, window %.1f ms, overhead %.1f ms (target 50 ms, ratio %.3f)\n",
              Median(engine), Median(page), overhead, overhead / 50.0);
  delete log;
  delete form;
  LargeProgramFolder();
  return 0;
}
