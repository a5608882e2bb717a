// The help engine: opens a help file with the desktop's handler for it, or says in a
// message box that the file is missing or that nothing opens it (also later, when the
// desktop's opener ends with an error). Help windows belong to that handler, so HELP_QUIT
// has nothing to close.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QWidget;

namespace kivo::platform {

enum THelpCommand : unsigned {
  HELP_CONTEXT = 1,
  HELP_QUIT = 2,
  HELP_CONTENTS = 3,
  HELP_FINDER = 11,
};

// `file` is a path as raw bytes, optionally followed by ">window".
bool WinHelp(QWidget* window, const QByteArray& file, unsigned command, unsigned long data);

// Seams: `observer` sees every call; `opener` replaces the desktop handler.
struct THelpCall {
  QByteArray File;
  unsigned Command = 0;
  unsigned long Data = 0;
};
void SetHelpObserver(std::function<void(const THelpCall&)> observer);
void SetHelpOpener(std::function<bool(const QString& path)> opener);

}  // namespace kivo::platform
