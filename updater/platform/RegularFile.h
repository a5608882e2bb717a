// Opening a file by name, as the runtime's Open statement did, for the files
// Zelvo reads and writes: regular files only (or links to them). A named
// pipe, a device or a folder in a file's place counts as a file that cannot
// be opened, and no open waits for anything.
#pragma once

#include <QFile>

// Opens file (by its name) for reading from its start, or for writing (mode
// WriteOnly): created when missing, emptied only once it is known to be a
// regular file. False, with nothing opened or emptied, when anything else
// stands there or it cannot be opened.
bool OpenRegular(QFile& file, QIODevice::OpenMode mode);
