// The files the engine opens (chapter files, compiled chapters, the generation log) are
// regular files only: a named pipe, a device or a folder in a file's place counts as a
// file that cannot be opened, and no open waits for anything. The window's file access
// goes through the same opener.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

enum class TOpenFor { Reading, Replacing };

// The descriptor of the regular file at path: open for reading from its start, or for
// replacing it, then emptied (created when missing); -1 when anything else stands there or
// it cannot be opened. Nothing but a regular file is ever emptied. `size` receives the
// length of a file opened for reading.
int OpenRegular(const std::string& path, TOpenFor purpose, std::uintmax_t& size);

// The same as a stream ("rb" or "wb"); nullptr when it cannot be opened.
std::FILE* OpenRegularFile(const std::string& path, std::uintmax_t& size);
std::FILE* CreateRegularFile(const std::string& path);
