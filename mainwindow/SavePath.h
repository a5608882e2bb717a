#pragma once
// File-name rules of the save command. Paths use this platform's separator, "/".

#include <string>
#include <string_view>

namespace kivo {

// The name with ".rtf" (filter 1) or ".txt" (filter 2) appended when it has no extension,
// that is no "." after its last separator; a dot in a folder name does not count.
std::string WithDefaultExtension(std::string_view path, int filterIndex);

// The folder part: the name up to its last separator, without that separator unless the
// folder is the root; empty when the name has no folder.
std::string FolderOf(std::string_view path);

// The name without its folder, extension included.
std::string FileNameOf(std::string_view path);

}  // namespace kivo
