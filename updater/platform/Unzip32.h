// Extraction of a patch archive on libzip, in place of the UnZip DLL: every
// member, folders recreated below the target folder, existing files
// overwritten without asking, nothing shown. Where two file members reach
// one file (the same path once normalised, a link, or names that differ only
// in case where the file system folds case), only the last is written, as
// unpacking them in order would leave it. Whether a file system folds case is
// told from how it behaves (a probe in the staging folder), not from its
// type; there a file keeps the name the client spells it with. A member that
// reaches a file only Zelvo writes (the level file) is read but not written.
//
// The whole archive is checked before any file of the target is written:
// members are read (CRC included) into staging folders, and only when all of
// them are good are they moved into place (see Placement.h: a failure, or a
// kill, at any point leaves the target as it was). A member whose path (file
// or folder) is absolute or climbs out of the target, a link or other special
// member, an encrypted one, one in an unknown compression, one that would put
// a file where a folder is (or a folder where a file is), or one with a name
// Zelvo keeps for itself (any step named as a staging folder, or the name of
// a temporary Zelvo keeps, OwnNames::temporaries, in any spelling that
// reaches it) refuses the whole archive.
//
// A file gets the permission bits the archive records (never setuid, setgid
// or sticky; less the umask, as any new file); when it records none, a file
// that replaces another keeps that one's mode.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class ClientLock;
class OldFiles;

// What in the target is Zelvo's alone.
struct OwnNames {
    // Files only Zelvo writes: no member is written there.
    std::vector<std::filesystem::path> files;
    // Names beside which Zelvo keeps temporaries (TemporaryName.h) that a
    // start removes: no member may take such a temporary's name.
    std::vector<std::filesystem::path> temporaries;
};

// True when every member has been extracted; otherwise false with the reason
// in error, and the target as it was before. Interrupted extractions found in
// the target are undone first. It takes the target's ClientLock, or runs
// under held, a lock the caller holds; while another update holds it, this
// one fails at once. The files replaced are removed before this returns, or
// later by oldFiles when given.
bool ExtractArchive(const std::filesystem::path& archive, const std::filesystem::path& target,
                    std::string& error, OldFiles* oldFiles = nullptr, const OwnNames& own = {},
                    const ClientLock* held = nullptr);

// The path below the target that a member's name stands for (empty for the
// target itself), or nothing when it may not be written: absolute, with a
// drive, or with a ".." step.
std::optional<std::filesystem::path> MemberPath(std::string name);
