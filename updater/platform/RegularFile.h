// Opening a file by name, as the runtime's Open statement did, for the files
// Zelvo reads and writes: regular files only. A named pipe, a device or a
// folder in a file's place counts as a file that cannot be opened, and no
// open waits for anything.
#pragma once

#include <QFile>

// Opens file (by its name) for reading from its start (a link to a regular
// file is read through), or for writing (mode WriteOnly): then the name gets
// a new, empty file of its own. What stands there is replaced, never written
// through: a symbolic link (to anywhere) or a regular file is removed first,
// so that neither the file a link names nor a file with other names is
// touched. False, with nothing opened or changed, when anything else stands
// there or it cannot be opened.
bool OpenRegular(QFile& file, QIODevice::OpenMode mode);
