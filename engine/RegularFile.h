// The files the engine opens (chapter files, compiled chapters, the generation log) are
// regular files only: a named pipe, a device or a folder in a file's place counts as a
// file that cannot be opened, and no open waits for anything (internal to the engine).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The regular file at path, open for reading from its start, with its length in `size`;
// nullptr when anything else stands there or it cannot be opened.
std::FILE* OpenRegularFile(const std::string& path, std::uintmax_t& size);
// The regular file at path emptied, or a new one; nullptr when anything else stands there
// or it cannot be created. Nothing but a regular file is ever emptied.
std::FILE* CreateRegularFile(const std::string& path);
