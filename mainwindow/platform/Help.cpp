#include "Help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "FindFiles.h"

namespace kivo::platform {
namespace {
std::function<void(const THelpCall&)> Observer;
std::function<bool(const QString&)> Opener;

void SayCannotOpen(QWidget* window, const QString& name) {
  QMessageBox::warning(window, QStringLiteral("Help"), QStringLiteral("Cannot open the help file %1.").arg(name));
}

// Hands the file to the desktop's opener and returns at once: the opener may take its time,
// or run until its viewer is closed. When it cannot start, ends with an error status or
// crashes, the box comes then. False when this desktop has no such opener.
bool StartDesktopOpener(QWidget* window, const QString& local) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (program.isEmpty()) return false;
  // Owned by the application, so that it outlives the call; deleted once it has ended,
  // which also collects its exit status.
  auto* opener = new QProcess(QCoreApplication::instance());
  opener->setProgram(program);
  opener->setArguments({local});
  opener->setStandardInputFile(QProcess::nullDevice());
  opener->setProcessChannelMode(QProcess::ForwardedChannels);
  const QPointer<QWidget> owner(window);
  const QString name = QFileInfo(local).fileName();
  QObject::connect(opener, &QProcess::finished, opener, [opener, owner, name](int code, QProcess::ExitStatus status) {
    opener->deleteLater();
    if (status != QProcess::NormalExit || code != 0) SayCannotOpen(owner, name);
  });
  QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, owner, name](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;  // anything later ends in finished()
    opener->deleteLater();
    SayCannotOpen(owner, name);
  });
  opener->start();
  return true;
}
}  // namespace

void SetHelpObserver(std::function<void(const THelpCall&)> observer) { Observer = std::move(observer); }
void SetHelpOpener(std::function<bool(const QString&)> opener) { Opener = std::move(opener); }

bool WinHelp(QWidget* window, const QByteArray& file, unsigned command, unsigned long data) {
  if (Observer) Observer({file, command, data});
  if (command == HELP_QUIT) return true;
  // "chapters.hlp>basewin": the part after '>' names a window of the help file.
  const QByteArray path = file.left(file.indexOf('>') < 0 ? file.size() : file.indexOf('>'));
  const QByteArray found = ExistingFileNoCase(path);
  if (found.isEmpty()) {
    const QString name = QFile::decodeName(path.mid(path.lastIndexOf(PathSeparator()) + 1));
    QMessageBox::warning(window, QStringLiteral("Help"),
                         QStringLiteral("Cannot find the help file %1.").arg(name));
    return false;
  }
  const QString local = QFile::decodeName(found);
  if (Opener ? Opener(local)
             : StartDesktopOpener(window, local) || QDesktopServices::openUrl(QUrl::fromLocalFile(local)))
    return true;
  // The file is there, but nothing on this desktop opens it.
  SayCannotOpen(window, QFileInfo(local).fileName());
  return false;
}

}  // namespace kivo::platform
