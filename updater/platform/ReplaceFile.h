// A small file replaced whole: written beside it under a hidden name of
// Zelvo's own (TemporaryName.h), then renamed over it, so that a failure or
// a kill at any point leaves the old file or the new one, never a part.
#pragma once

#include <QByteArray>
#include <QString>

// False, with the old file untouched and nothing left beside it, when the new
// one cannot be written. The new file keeps the old one's permissions.
bool ReplaceFile(const QString& path, const QByteArray& bytes);

// Removes what a run killed between writing and renaming left beside path:
// regular files named exactly as ReplaceFile names them.
void RemoveReplaceLeftovers(const QString& path);
