#include "Help.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include "FindFiles.h"

namespace kivo::platform {
namespace {
std::function<void(const THelpCall&)> Observer;
std::function<bool(const QString&)> Opener;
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
  if (Opener ? Opener(local) : QDesktopServices::openUrl(QUrl::fromLocalFile(local))) return true;
  // The file is there, but nothing on this desktop opens it.
  QMessageBox::warning(window, QStringLiteral("Help"),
                       QStringLiteral("Cannot open the help file %1.").arg(QFileInfo(local).fileName()));
  return false;
}

}  // namespace kivo::platform
