// Extraction of a patch archive on libzip, in place of the UnZip DLL: every
// member, folders recreated below the target folder, existing files
// overwritten without asking, nothing shown.
//
// The whole archive is checked before any file of the target is written:
// members are read (CRC included) into a staging folder inside the target, and
// only when all of them are good are they moved into place. A member whose
// path is absolute or climbs out of the target, a link or other special
// member, an encrypted one, one in an unknown compression, or one that would put
// a file where a folder is (or a folder where a file is) refuses the whole
// archive.
#pragma once

#include <filesystem>
#include <string>

// True when every member has been extracted; otherwise false with the reason
// in error, and nothing of the archive written into target.
bool ExtractArchive(const std::filesystem::path& archive, const std::filesystem::path& target,
                    std::string& error);
