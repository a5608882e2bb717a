// Speed of the main window, measured against its targets:
//  - start-up with 64 books of 256 chapters each stays under 1 s;
//  - a page of 1000 names is shown within the engine's own time plus 50 ms.
// Runs headless; prints the figures and their ratio to the target.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir config, dir;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  QApplication app(argc, argv);
  kivo::InitApplication(app);
  kivo::platform::SetSleepHook([](unsigned) {});  // the fixed 500 ms pauses are not ours to measure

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
  return 0;
}
