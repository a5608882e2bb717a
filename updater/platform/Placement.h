// Moving staged files into a client folder so that a kill at any instant can
// be undone.
//
// Files are staged in a folder ".descomprimiendo-XXXXXX" in the target, or,
// for a destination on another file system (a folder of the client that is a
// link to another disk, or a mount point), in a folder of that name at the
// first folder of the destination's file system, so that every move is one
// rename. Each staging folder first records its own identity (inode, birth
// time, the inode of the folder it lies in). Before the first move a plan in
// the main staging folder records the identities of all of them and every
// folder and file the placement adds, each file with the inode of its staged
// copy and how it goes in. A replaced file is exchanged with its staged copy
// in one call where the file system allows it (so the old file lands in the
// staging folder); elsewhere it is linked (or copied) there first, as
// "antes-" and its staged name, and then renamed over. From the names in the
// staging folder it can then be told, at any instant, which moves have
// happened; only an exchange needs the inode numbers, which some file
// systems change (a FUSE disk after its caches are dropped). A placement
// that fails puts back what it remembers moving. A completed placement
// removes its plan first: then there is nothing to undo, and the staging
// folders only hold the old files.
//
// Whoever finds a staging folder that is not in use (its lock is free) and
// that Zelvo made (its recorded identity is its own) puts back what its plan
// says was moved, if the plan was written for these very folders, and
// removes it, so that the client is all old again. Nothing an undo may still
// need is deleted before the undo is done, and where it cannot tell whether a
// file was moved, or cannot put its old file back, everything stays for a
// later start (or a hand) to set right. A plan that names a folder which
// cannot be reached now (a disk not yet mounted) keeps every folder for a
// later start, and a plan not written for that folder keeps all of it. The
// main staging folder, with its record of the others, goes last. Any other
// folder of that name (made by hand, copied or moved in from elsewhere) is
// left as it is, unless it is empty or holds only a part of its own identity
// (a kill while that was written). This covers a kill, not a power cut:
// nothing is synced.
//
// One update at a time in a client: a lock on the client folder is held
// from the recovery through the placement to its completion or undo (and,
// in Zelvo, through the whole update).
#pragma once

#include "PlacementRecords.h"

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

// True for a name the staging folders take: the prefix and six letters or
// digits.
bool IsStagingName(const std::string& name);

class ClientLock;
using FolderId = std::pair<dev_t, ino_t>;

// How a file system takes names that differ only in case, told from how it
// behaves: a name made in one case is looked up in the other (letters A to
// Z). Where folding is a mark of single folders (ext4, f2fs, tmpfs), each
// folder's own mark tells, and this says nothing.
struct CaseFolding {
    bool folds = false;   // the other case finds the file, in every folder
    bool byName = false;  // ... under an inode number of its own (some FUSE layers): there
                          // an inode number does not tell one folder from another
};

// Probes in a folder of Zelvo's own: a file is made there and removed. Where
// that cannot be done or told, the file system is taken to fold (and to
// number by name).
CaseFolding ProbeCaseFolding(const std::filesystem::path& ownFolder);
// True for a folder marked to fold case (ext4, f2fs, tmpfs).
bool MarkedToFoldCase(int folder);

class Staging {
public:
    // Creates and locks a new staging folder in the target (whose ClientLock
    // the caller holds).
    static std::unique_ptr<Staging> Create(const std::filesystem::path& target, std::string& error);
    ~Staging();
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

    // The staging folder for a file bound for target / relative: one on the
    // same file system as its destination. Its folder is recorded before it
    // is made, so that a kill leaves nothing unknown.
    bool RootFor(const std::filesystem::path& relative, int& root, std::string& error);
    const std::filesystem::path& Folder(int root) const { return folders[std::size_t(root)]; }
    // How the file system of target / folder (that of its deepest existing
    // folder) takes case, probed once in its staging folder; taken to fold
    // where that staging folder cannot be made.
    CaseFolding CaseOf(const std::filesystem::path& folder);

    // Writes the plan and makes the folders (in order), then moves the
    // files, each to a destination of its own (a second move to one file
    // could not be told apart from the first by the undo). On a failure
    // what it moved is put back and the error says why; where something
    // could not be put back, or a failed move may have been done, the
    // staging folders stay whole, with the plan, for a start to set right.
    bool Place(const std::vector<std::filesystem::path>& newFolders, std::vector<StagedFile> files,
               std::string& error);

    // Removes the staging folders: what was staged, or after a placement the
    // files it replaced. False when its plan could not be carried out first
    // (the staging folders then stay, whole, for a later try).
    bool Remove();

private:
    friend bool RecoverInterrupted(const ClientLock&, const std::filesystem::path&, std::string&);
    Staging(std::filesystem::path target, std::filesystem::path main, int lock);
    bool Gone(std::size_t root) const;

    std::filesystem::path target;
    std::vector<std::filesystem::path> folders;   // [0] is the main one, in the target
    std::vector<std::filesystem::path> relatives; // where each lies below the target
    std::vector<std::string> keys;                // the file system of each
    std::vector<std::string> identities;          // of each as made; empty when not known to be ours
    std::vector<std::optional<CaseFolding>> foldings;  // of each file system, once probed
    std::unordered_map<std::string, int> knownRoots;  // destination folder -> root
    int lock = -1;
    std::optional<FolderId> claim;  // by this process (see Claims in the source)
    bool removed = false;
    bool kept = false;  // a failed placement left what it could not put back
};

// The files that completed placements replaced, removed on a thread of their
// own while the update goes on; Wait (or the destructor) waits for it. A run
// killed before it ends leaves them to the next recovery.
class OldFiles {
public:
    ~OldFiles() { Wait(); }
    void RemoveLater(std::unique_ptr<Staging> staging);
    void Wait();

private:
    std::vector<std::thread> removals;
};

// The lock that lets one update at a time into a client folder, from its
// clean-up through its downloads and extractions to its recorded level.
// Taken without waiting; a killed holder's lock goes with it. Where the
// client's file system offers no locks at all (flock fails with ENOLCK,
// EOPNOTSUPP or ENOSYS), a lock of the user's own stands in for it: a file
// named after the client folder in the runtime folder ($XDG_RUNTIME_DIR, or
// /tmp/zelvo-UID), which holds among the Zelvos of one user on one machine.
class ClientLock {
public:
    explicit ClientLock(const std::filesystem::path& target);
    ~ClientLock();
    ClientLock(const ClientLock&) = delete;
    ClientLock& operator=(const ClientLock&) = delete;
    bool Held() const { return held; }
    // Another update holds it.
    bool Busy() const;
    // Why it is not held.
    int Error() const { return error; }

private:
    int fd = -1;
    bool held = false;
    int error = 0;
};

// Puts back what interrupted placements in the target moved, and removes
// their staging folders (but not one that a running extraction holds). False
// when one could not be undone now; it then stays, whole, for a later try.
// The first form takes the client's lock, and does nothing while another
// update holds it; the second is for the holder.
bool RecoverInterrupted(const std::filesystem::path& target, std::string& error);
bool RecoverInterrupted(const ClientLock& held, const std::filesystem::path& target, std::string& error);
