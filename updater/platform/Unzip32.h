// Extraction of a patch archive on libzip, in place of the UnZip DLL: every
// member, folders recreated below the target folder, existing files
// overwritten without asking, nothing shown.
//
// The whole archive is checked before any file of the target is written:
// members are read (CRC included) into a staging folder inside the target, and
// only when all of them are good are they moved into place. A member whose
// path (file or folder) is absolute or climbs out of the target, a link or
// other special member, an encrypted one, one in an unknown compression, or
// one that would put a file where a folder is (or a folder where a file is)
// refuses the whole archive. When a move fails part-way, every file it
// replaced is put back and what it added is removed.
//
// A file gets the permission bits the archive records (never setuid, setgid
// or sticky; less the umask, as any new file); when it records none, a file
// that replaces another keeps that one's mode.
#pragma once

#include <filesystem>
#include <string>

// True when every member has been extracted; otherwise false with the reason
// in error, and the target as it was before.
bool ExtractArchive(const std::filesystem::path& archive, const std::filesystem::path& target,
                    std::string& error);

// Removes the staging folders that runs killed during an extraction left in
// the target.
void RemoveStagingLeftovers(const std::filesystem::path& target);
