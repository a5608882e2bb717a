#include "Placement.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr char kPrefix[] = ".descomprimiendo-";
constexpr std::size_t kNameLength = sizeof kPrefix - 1 + 6;  // mkdtemp's XXXXXX
// In every staging folder: what it was when made. In the main one also the
// other staging folders, and the plan.
constexpr char kIdentityFile[] = "identidad";
constexpr std::size_t kIdentityMaximum = 256;
constexpr char kRootsFile[] = "carpetas";
constexpr char kPlanFile[] = "plan";

std::string Reason(const char* what, const fs::path& p)
{
    return std::string(what) + " " + p.string() + ": " + std::strerror(errno);
}

// A regular file's bytes, or nothing when there is none; one longer than
// maximum is cut there.
std::optional<std::string> ReadFile(const fs::path& p, std::size_t maximum = std::string::npos)
{
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buffer[65536];
        for (ssize_t n; text.size() < maximum
             && (n = ::read(fd, buffer, std::min(sizeof buffer, maximum - text.size()))) > 0;)
            text.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return text;
}

// What tells a folder Zelvo made from a copy, a folder moved in from
// elsewhere, or one made by hand: its inode and birth time, and the inode of
// the folder it lies in. The device number is left out: it may change from
// one mount of a disk to the next.
std::string Identity(int folder)
{
    struct statx self, parent;
    if (::statx(folder, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO | STATX_BTIME, &self) != 0
        || !S_ISDIR(self.stx_mode) || ::statx(folder, "..", AT_SYMLINK_NOFOLLOW, STATX_INO, &parent) != 0)
        return std::string();
    std::string born = "-";
    if (self.stx_mask & STATX_BTIME)
        born = std::to_string(self.stx_btime.tv_sec) + "." + std::to_string(self.stx_btime.tv_nsec);
    return std::to_string(self.stx_ino) + " " + born + " " + std::to_string(parent.stx_ino);
}

// Writes a just-made folder's identity into it, before anything else goes
// there. The record is written unnamed and then linked in, so that a kill
// leaves the folder empty or recorded; where the file system has no unnamed
// files it is written in place.
bool RecordIdentity(int folder, const fs::path& path, std::string& identity, std::string& error)
{
    identity = Identity(folder);
    if (identity.empty()) {
        error = Reason("cannot read", path);
        return false;
    }
    const std::string text = IdentityRecord(identity);
    auto writeAll = [&](int fd) { return ::write(fd, text.data(), text.size()) == ssize_t(text.size()); };
    if (const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); fd >= 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        const bool linked = writeAll(fd)
            && (::linkat(fd, "", folder, kIdentityFile, AT_EMPTY_PATH) == 0
                || ::linkat(AT_FDCWD, self.c_str(), folder, kIdentityFile, AT_SYMLINK_FOLLOW) == 0);
        ::close(fd);
        if (linked)
            return true;
    }
    const int fd = ::openat(folder, kIdentityFile, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool good = fd >= 0 && writeAll(fd);
    if (fd >= 0 && ::close(fd) != 0)
        good = false;
    if (!good)
        error = Reason("cannot write", path / kIdentityFile);
    return good;
}

// The identity of a staging folder that Zelvo made and recorded; empty for
// any other folder of a staging folder's name, nothing when it cannot be
// told (the folder or its record cannot be read).
std::optional<std::string> IdentityFound(int folder, const fs::path& path)
{
    const std::string identity = Identity(folder);
    if (identity.empty())
        return std::nullopt;
    const std::optional<std::string> text = ReadFile(path / kIdentityFile, kIdentityMaximum);
    if (!text && errno != ENOENT)
        return std::nullopt;
    if (!text || *text != IdentityRecord(identity))
        return std::string();
    return identity;
}

std::string RecordedIdentity(int folder, const fs::path& path)
{
    return IdentityFound(folder, path).value_or(std::string());
}

// Written whole beside its name and renamed over it: a reader finds the old
// record or the new one, never a part.
bool WriteRecord(const fs::path& p, const std::string& text, std::string& error)
{
    const fs::path temporary = p.string() + ".nuevo";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = Reason("cannot write", temporary);
        return false;
    }
    bool good = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (!good)
        error = Reason("cannot write", temporary);
    if (::close(fd) != 0 && good) {
        error = Reason("cannot write", temporary);
        good = false;
    }
    if (good && ::rename(temporary.c_str(), p.c_str()) != 0) {
        error = Reason("cannot write", p);
        good = false;
    }
    if (!good)
        ::unlink(temporary.c_str());
    return good;
}

// Which mount a folder is on: two names can be renamed into each other only
// on one. The mount id tells bind mounts of one file system apart; the device
// number stands in where the kernel gives no mount id.
std::string RootKey(const fs::path& folder)
{
    struct statx st;
    if (::statx(AT_FDCWD, folder.c_str(), 0, STATX_TYPE | STATX_MNT_ID, &st) != 0 || !S_ISDIR(st.stx_mode))
        return std::string();
    if (st.stx_mask & STATX_MNT_ID)
        return "m" + std::to_string(st.stx_mnt_id);
    return "d" + std::to_string(st.stx_dev_major) + ":" + std::to_string(st.stx_dev_minor);
}

// Where the file system offers no locks at all (some network file systems),
// going on without one is all that can be done.
bool NoLocks(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

// Locks a staging folder for this process; -1 (errno telling why) when it
// cannot be opened or another process holds it.
int LockFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && !NoLocks(errno)) {
        const int why = errno;
        ::close(fd);
        errno = why;
        return -1;
    }
    return fd;
}

// The staging folders this process works in. A second open of one conflicts
// with the first's lock, but where there are no locks a recovery must still
// not take a folder that a thread of its own is removing.
class Claims {
public:
    // A folder this process has just made is its own even while the claim on
    // a removed one that had its number is still being let go; a found one
    // is taken only when no claim holds it.
    std::optional<FolderId> Take(int folder, bool made)
    {
        struct stat st;
        if (::fstat(folder, &st) != 0)
            return std::nullopt;
        const FolderId id{st.st_dev, st.st_ino};
        const std::lock_guard<std::mutex> hold(mutex);
        if (!made && taken.count(id))
            return std::nullopt;
        taken.insert(id);
        return id;
    }
    void Release(const FolderId& id)
    {
        const std::lock_guard<std::mutex> hold(mutex);
        if (const auto i = taken.find(id); i != taken.end())
            taken.erase(i);
    }

private:
    std::mutex mutex;
    std::multiset<FolderId> taken;
};

Claims& Claimed()
{
    static Claims claims;
    return claims;
}

// What a name holds: nothing (a name too long for the file system names
// nothing either), a file of that inode, or cannot be told (any other error).
struct Seen {
    bool known = true;
    bool there = false;
    ino_t inode = 0;
};

Seen Look(const fs::path& p)
{
    struct stat st;
    if (::lstat(p.c_str(), &st) == 0)
        return {true, true, st.st_ino};
    return {errno == ENOENT || errno == ENAMETOOLONG, false, 0};
}

enum class Step { Nothing, PutBackKept, PutBackStaged, RemoveAdded, CannotTell };

// What an undo does for one file of a plan, told from what its names hold
// now. A rename takes the staged name away, and the kept copy is made before
// that rename, so for the files moved by a rename the names tell it all. An
// exchange leaves a file under both names: there only the inode numbers tell,
// and where they tell nothing (a file system that numbers its files anew)
// nothing is done and the undo fails, so that no old copy is lost.
Step Decide(const StagedFile& f, const Seen& staged, const Seen& kept, const Seen& destination)
{
    if (!staged.known || !kept.known || !destination.known)
        return Step::CannotTell;
    if (kept.there)
        return staged.there ? Step::Nothing : Step::PutBackKept;
    if (!staged.there) {
        switch (f.way) {
        case Way::New:
            return destination.there ? Step::RemoveAdded : Step::Nothing;
        case Way::Keep:
        case Way::Exchange:
            return Step::Nothing;  // its old file is back already
        case Way::Unknown:
            if (!destination.there)
                return Step::Nothing;
            return destination.inode == f.inode ? Step::RemoveAdded : Step::CannotTell;
        }
    }
    if (f.way == Way::New || f.way == Way::Keep)
        return Step::Nothing;  // still staged: not moved
    if (destination.there && destination.inode == f.inode)
        return Step::PutBackStaged;  // exchanged
    if (staged.inode == f.inode)
        return Step::Nothing;
    return Step::CannotTell;
}

fs::path KeptName(const fs::path& folder, const StagedFile& f)
{
    return folder / ("antes-" + f.name);
}

// Carries out one step; false when it could not be done.
bool Apply(Step step, const fs::path& staged, const fs::path& kept, const fs::path& destination)
{
    switch (step) {
    case Step::Nothing:
        return true;
    case Step::PutBackKept:
        return ::rename(kept.c_str(), destination.c_str()) == 0;
    case Step::PutBackStaged:
        return ::rename(staged.c_str(), destination.c_str()) == 0;
    case Step::RemoveAdded:
        return ::unlink(destination.c_str()) == 0 || errno == ENOENT;
    case Step::CannotTell:
        break;
    }
    return false;
}

// Puts back, newest first, every move of the plan that has happened, as the
// names tell (Decide); folders the plan made go when they are empty again.
// False when a file could not be put back or told: whatever it and the
// staging folders hold must then stay.
bool Undo(const Plan& plan, const fs::path& target, const std::vector<fs::path>& folders, std::string& error)
{
    bool good = true;
    for (auto f = plan.files.rbegin(); f != plan.files.rend(); ++f) {
        const fs::path& folder = folders[std::size_t(f->root)];
        const fs::path destination = target / f->relative;
        const fs::path staged = folder / f->name;
        const fs::path kept = KeptName(folder, *f);
        const Step step = Decide(*f, Look(staged), Look(kept), Look(destination));
        if (step == Step::CannotTell) {
            if (good)
                error = "cannot tell whether " + destination.string() + " was replaced";
            good = false;
        } else if (!Apply(step, staged, kept, destination)) {
            if (good)
                error = Reason("cannot put back", destination);
            good = false;
        }
    }
    // A folder something else has filled since stays.
    for (auto d = plan.folders.rbegin(); d != plan.folders.rend(); ++d)
        ::rmdir((target / *d).c_str());
    return good;
}

// Removes a staging folder with its identity last, so that a kill part-way
// leaves one that is still known to be Zelvo's, or an empty one. With
// keepRoots only what it holds goes: its identity and its record of the
// other staging folders stay, for a later start to find them.
void RemoveOwnFolder(const fs::path& folder, bool keepRoots = false)
{
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::directory_iterator i(folder, ec), end; !ec && i != end; i.increment(ec))
        if (i->path().filename() != kIdentityFile && !(keepRoots && i->path().filename() == kRootsFile))
            entries.push_back(i->path());
    for (const fs::path& p : entries)
        fs::remove_all(p, ec);
    if (keepRoots)
        return;
    ::unlink((folder / kIdentityFile).c_str());
    ::rmdir(folder.c_str());
}

// A staging folder without a whole record of its own may still be one that
// Zelvo was killed in before its record was whole (where the file system has
// no unnamed files, it is written in place): empty, or holding only the
// beginning of the record for this very folder. Removing either loses
// nothing; anything else stays.
void RemoveIfUnrecorded(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator i(folder, ec), end; !ec && i != end && names.size() < 2; i.increment(ec))
        names.push_back(i->path().filename().string());
    struct stat st;
    if (!ec && names.size() == 1 && names[0] == kIdentityFile
        && ::fstatat(fd, kIdentityFile, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
        const std::string identity = Identity(fd);
        const std::string whole = IdentityRecord(identity);
        const std::optional<std::string> text = ReadFile(folder / kIdentityFile, kIdentityMaximum);
        if (!identity.empty() && text && text->size() < whole.size() && whole.starts_with(*text))
            ::unlinkat(fd, kIdentityFile, 0);
    }
    ::close(fd);
    ::rmdir(folder.c_str());
}

// Errors with which a rename is turned down before anything changes. Any
// other (an input/output error, a network file system's time-out) may come
// after the rename was done.
bool TurnedDown(int error)
{
    switch (error) {
    case EACCES: case EBUSY: case EDQUOT: case EEXIST: case EINVAL: case EISDIR: case ELOOP: case EMLINK:
    case ENAMETOOLONG: case ENOENT: case ENOSPC: case ENOTDIR: case ENOTEMPTY: case EPERM: case EROFS:
    case EXDEV: case ENOSYS: case EOPNOTSUPP:
        return true;
    default:
        return false;
    }
}

// Whether the file system of a folder exchanges two names in one call,
// tried on two files of its own. Where that cannot be told, it does not: the
// old file is then kept by a link or a copy, which an undo can tell by name.
bool ExchangeWorks(const fs::path& folder)
{
    const fs::path a = folder / "Sonda-1", b = folder / "Sonda-2";
    const int fa = ::open(a.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int fb = fa < 0 ? -1 : ::open(b.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const bool works =
        fb >= 0 && ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
    if (fb >= 0) {
        ::close(fb);
        ::unlink(b.c_str());
    }
    if (fa >= 0) {
        ::close(fa);
        ::unlink(a.c_str());
    }
    return works;
}

// Keeps the old file under the kept name, by a link (a copy where links are
// not allowed). Nothing is renamed over a file that is not kept.
bool KeepOld(const fs::path& destination, const fs::path& kept, std::string& error)
{
    if (::link(destination.c_str(), kept.c_str()) == 0)
        return true;
    std::error_code ec;
    fs::copy(destination, kept, fs::copy_options::copy_symlinks, ec);
    if (ec)
        error = "cannot keep " + destination.string() + ": " + ec.message();
    return !ec;
}

}  // namespace

bool MarkedToFoldCase(int folder)
{
    int flags = 0;
    return ::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL);
}

CaseFolding ProbeCaseFolding(const fs::path& ownFolder)
{
    constexpr char kMade[] = "Sonda", kOther[] = "sONDA";
    // What cannot be told is taken to fold, and to number by name: then no
    // spelling of one of Zelvo's own names passes for another name.
    constexpr CaseFolding kUntold{true, true};
    const int folder = ::open(ownFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return kUntold;
    if (MarkedToFoldCase(folder)) {
        ::close(folder);
        return CaseFolding();  // each folder's own mark tells
    }
    CaseFolding folding = kUntold;
    const int fd = ::openat(folder, kMade, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        struct stat made, other;
        if (::fstat(fd, &made) == 0) {
            if (::fstatat(folder, kOther, &other, AT_SYMLINK_NOFOLLOW) == 0)
                folding.byName = other.st_ino != made.st_ino;
            else if (errno == ENOENT)
                folding = CaseFolding();
        }
        ::close(fd);
        ::unlinkat(folder, kMade, 0);
    }
    ::close(folder);
    return folding;
}

bool IsStagingName(const std::string& name)
{
    if (name.size() != kNameLength || !name.starts_with(kPrefix))
        return false;
    for (std::size_t i = sizeof kPrefix - 1; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

Staging::Staging(fs::path target, fs::path main, int lock) : target(std::move(target)), lock(lock)
{
    folders.push_back(std::move(main));
    relatives.emplace_back();
    identities.emplace_back();
    foldings.emplace_back();
}

Staging::~Staging()
{
    Remove();
    if (claim)
        Claimed().Release(*claim);
    if (lock >= 0)
        ::close(lock);
}

std::unique_ptr<Staging> Staging::Create(const fs::path& target, std::string& error)
{
    // Made under the client's lock: no recovery can take it for a leftover
    // while it is still empty.
    std::string pattern = (target / (std::string(kPrefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        error = Reason("cannot create a staging folder in", target);
        return nullptr;
    }
    const int lock = LockFolder(pattern);
    if (lock < 0) {
        error = Reason("cannot lock", pattern);
        ::rmdir(pattern.c_str());
        return nullptr;
    }
    std::unique_ptr<Staging> staging(new Staging(target, pattern, lock));
    staging->claim = Claimed().Take(lock, true);
    if (!RecordIdentity(lock, pattern, staging->identities[0], error))
        return nullptr;  // the destructor removes it
    staging->keys.push_back(RootKey(pattern));
    return staging;
}

CaseFolding Staging::CaseOf(const fs::path& folder)
{
    int root = 0;
    std::string error;
    if (!RootFor(folder / "-", root, error))
        return CaseFolding{true, true};  // cannot be told: taken to fold
    std::optional<CaseFolding>& folding = foldings[std::size_t(root)];
    if (!folding)
        folding = ProbeCaseFolding(Folder(root));
    return *folding;
}

bool Staging::RootFor(const fs::path& relative, int& root, std::string& error)
{
    const fs::path parent = relative.parent_path();
    if (const auto known = knownRoots.find(parent.native()); known != knownRoots.end()) {
        root = known->second;
        return true;
    }
    // The destination's file system is that of its deepest existing folder;
    // its staging folder goes at the first folder of that file system on the
    // way down, the link or the mount point.
    std::vector<std::pair<fs::path, std::string>> chain{{fs::path(), keys[0]}};
    for (const fs::path& step : parent) {
        const fs::path next = chain.back().first / step;
        std::string key = RootKey(target / next);
        if (key.empty())
            break;
        chain.emplace_back(next, std::move(key));
    }
    const std::string& key = chain.back().second;
    root = -1;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key)
            root = int(i);
    if (root < 0) {
        std::size_t first = chain.size() - 1;
        while (first > 1 && chain[first - 1].second == key)
            --first;
        relatives.push_back(chain[first].first);
        if (!WriteRecord(folders[0] / kRootsFile, RootsText({relatives.begin() + 1, relatives.end()}), error)) {
            relatives.pop_back();
            return false;
        }
        const fs::path folder = target / relatives.back() / folders[0].filename();
        if (::mkdir(folder.c_str(), 0700) != 0) {
            error = Reason("cannot create a staging folder", folder);
            relatives.pop_back();
            return false;
        }
        // Known before its identity is recorded, so that it goes on a failure.
        folders.push_back(folder);
        identities.emplace_back();
        foldings.emplace_back();
        keys.push_back(key);
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            error = Reason("cannot open", folder);
        const bool recorded = fd >= 0 && RecordIdentity(fd, folder, identities.back(), error);
        if (fd >= 0)
            ::close(fd);
        if (!recorded) {
            // Made by this run: whatever it holds is this run's.
            std::error_code ignored;
            fs::remove_all(folder, ignored);
            return false;
        }
        root = int(folders.size() - 1);
    }
    knownRoots.emplace(parent.native(), root);
    return true;
}

bool Staging::Place(const std::vector<fs::path>& newFolders, std::vector<StagedFile> files, std::string& error)
{
    // How each file goes in is decided, and planned, before the first move.
    std::vector<std::optional<bool>> exchanges(folders.size());
    for (StagedFile& f : files) {
        const fs::path destination = target / f.relative;
        const Seen there = Look(destination);
        if (!there.known) {
            error = Reason("cannot read", destination);
            return false;
        }
        if (!there.there) {
            f.way = Way::New;
            continue;
        }
        std::optional<bool>& exchange = exchanges[std::size_t(f.root)];
        if (!exchange)
            exchange = ExchangeWorks(folders[std::size_t(f.root)]);
        f.way = *exchange ? Way::Exchange : Way::Keep;
    }
    const Plan plan{identities, newFolders, files};
    const fs::path planFile = folders[0] / kPlanFile;
    if (!WriteRecord(planFile, PlanText(plan), error))
        return false;
    bool good = true;
    for (const fs::path& d : newFolders) {
        const fs::path folder = target / d;
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            error = Reason("cannot create", folder);
            good = false;
            break;
        }
    }
    // The moves done, remembered: a rollback puts back just these, without
    // asking the file system again which file is which (a FUSE disk may
    // number its files anew at any moment).
    std::vector<std::pair<std::size_t, Step>> done;
    bool unsure = false;  // a move failed in a way that does not tell whether it was done
    std::vector<bool> exchange(folders.size(), true);
    for (std::size_t i = 0; good && i < files.size(); ++i) {
        const StagedFile& f = files[i];
        const fs::path& folder = folders[std::size_t(f.root)];
        const fs::path staged = folder / f.name;
        const fs::path destination = target / f.relative;
        const Step undo = f.way == Way::New ? Step::RemoveAdded : Step::PutBackKept;
        if (f.way == Way::Exchange && exchange[std::size_t(f.root)]) {
            // One call replaces the file and keeps the old one.
            if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) == 0) {
                done.emplace_back(i, Step::PutBackStaged);
                continue;
            }
            if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
                unsure = !TurnedDown(errno);
                error = Reason("cannot write", destination);
                good = false;
                break;
            }
            exchange[std::size_t(f.root)] = false;  // kept and renamed over from here on
        }
        if (f.way != Way::New && !KeepOld(destination, KeptName(folder, f), error)) {
            good = false;
            break;
        }
        if (::rename(staged.c_str(), destination.c_str()) == 0) {
            done.emplace_back(i, undo);
            continue;
        }
        error = Reason("cannot write", destination);
        good = false;
        // A rename that failed but took the staged name away was done.
        const Seen left = Look(staged);
        if (!left.known)
            unsure = true;
        else if (!left.there)
            done.emplace_back(i, undo);
    }
    if (good) {
        if (::unlink(planFile.c_str()) == 0)
            return true;
        error = Reason("cannot complete", planFile);
    }
    bool back = true;
    for (auto d = done.rbegin(); d != done.rend(); ++d) {
        const StagedFile& f = files[d->first];
        const fs::path& folder = folders[std::size_t(f.root)];
        back = Apply(d->second, folder / f.name, KeptName(folder, f), target / f.relative) && back;
    }
    for (auto d = newFolders.rbegin(); d != newFolders.rend(); ++d)
        ::rmdir((target / *d).c_str());
    if (back && !unsure) {
        ::unlink(planFile.c_str());
        return false;
    }
    // What could not be put back, or told, stays with its old copies and the
    // plan: a start sets it right, or it is set right by hand.
    kept = true;
    error += back ? "; cannot tell whether it was moved" : "; cannot put back every file it replaced";
    return false;
}

bool Staging::Remove()
{
    if (removed)
        return true;
    if (kept)
        return false;
    const fs::path planFile = folders[0] / kPlanFile;
    const Seen planned = Look(planFile);
    if (!planned.known)
        return false;  // whether there is still something to undo cannot be told
    if (planned.there) {
        const std::optional<std::string> text = ReadFile(planFile);
        const std::optional<Plan> plan = text ? ParsePlan(*text) : std::nullopt;
        // A plan that does not name this folder first was not written for it
        // (copied in from another leftover, or never completely written): it
        // can undo nothing, and whatever this folder keeps may still be
        // needed by the plan it lost. All of it stays.
        if (!plan || plan->roots.size() != identities.size() || plan->roots[0] != identities[0]) {
            removed = true;
            return true;
        }
        // Written here, but one of its folders is not reachable now (a disk
        // not mounted yet) or not the one it names: everything stays for a
        // start that finds them all.
        if (plan->roots != identities)
            return false;
        std::string error;
        if (!Undo(*plan, target, folders, error))
            return false;
        ::unlink(planFile.c_str());
    }
    // Nothing to undo any more. The others go first: the main folder keeps
    // the record of where they are until none is left.
    bool othersGone = true;
    for (std::size_t i = folders.size(); i-- > 1;) {
        if (!identities[i].empty())
            RemoveOwnFolder(folders[i]);
        else
            RemoveIfUnrecorded(folders[i]);
        othersGone = Gone(i) && othersGone;
    }
    RemoveOwnFolder(folders[0], !othersGone);
    removed = true;
    return true;
}

// Another staging folder is gone once its place can be seen, on a file
// system other than the client's, without it there. A link whose disk is
// away, or a mount point with nothing mounted, shows no such place.
bool Staging::Gone(std::size_t root) const
{
    const std::string key = RootKey(target / relatives[root]);
    if (key.empty() || key == RootKey(folders[0]))
        return false;
    const int fd = ::open(folders[root].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
    const bool ours = !RecordedIdentity(fd, folders[root]).empty();
    ::close(fd);
    return !ours;
}

void OldFiles::RemoveLater(std::unique_ptr<Staging> staging)
{
    removals.emplace_back([s = std::move(staging)] { s->Remove(); });
}

void OldFiles::Wait()
{
    for (std::thread& t : removals)
        t.join();
    removals.clear();
}

namespace {

// The folder of this user's own locks on this machine: the runtime folder,
// or, where none is set, one made for Zelvo in /tmp. Only a folder that is
// this user's alone will do.
std::optional<fs::path> LockFolderOfUser(int& error)
{
    const uid_t self = ::geteuid();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    fs::path folder;
    if (runtime && *runtime == '/') {
        folder = runtime;
    } else {
        folder = "/tmp/zelvo-" + std::to_string(self);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            error = errno;
            return std::nullopt;
        }
    }
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0) {
        error = errno;
        return std::nullopt;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != self || (st.st_mode & 077) != 0) {
        error = EACCES;
        return std::nullopt;
    }
    return folder;
}

// Where the client's disk has no locks, one of this user's own on a disk
// that has: a file named after the client folder's real path, its letters
// A to Z folded (a folding disk finds one folder by every spelling). The
// kernel lets it go when its holder dies, as it does the folder's own.
int UserLock(const fs::path& target, int& error)
{
    const std::optional<fs::path> folder = LockFolderOfUser(error);
    if (!folder)
        return -1;
    char* real = ::realpath(target.c_str(), nullptr);
    if (!real) {
        error = errno;
        return -1;
    }
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char* c = real; *c; ++c) {
        hash ^= std::uint8_t(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
        hash *= 1099511628211ull;
    }
    std::free(real);
    char name[40];
    std::snprintf(name, sizeof name, "zelvo-%016llx.lock", static_cast<unsigned long long>(hash));
    const int fd = ::open((*folder / name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        error = EINVAL;
    else if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    else
        error = errno;
    ::close(fd);
    return -1;
}

}  // namespace

ClientLock::ClientLock(const fs::path& target)
{
    fd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        held = true;
        return;
    }
    error = errno;
    ::close(fd);
    fd = -1;
    if (NoLocks(error)) {
        fd = UserLock(target, error);
        held = fd >= 0;
    }
}

ClientLock::~ClientLock()
{
    if (fd >= 0)
        ::close(fd);
}

bool ClientLock::Busy() const
{
    return !held && error == EWOULDBLOCK;
}

bool RecoverInterrupted(const fs::path& target, std::string& error)
{
    // Another Zelvo's update is going on: it recovers first, itself.
    const ClientLock lock(target);
    if (lock.Held())
        return RecoverInterrupted(lock, target, error);
    if (lock.Busy())
        return true;
    errno = lock.Error();
    error = Reason("cannot lock", target);
    return false;
}

bool RecoverInterrupted(const ClientLock&, const fs::path& target, std::string& error)
{
    bool good = true;
    std::error_code ec;
    std::vector<fs::path> found;
    // What cannot be read may hide a half-placed patch: the update must not
    // go on over it.
    auto untold = [&](const std::string& why) {
        if (good)
            error = why;
        good = false;
    };
    for (fs::directory_iterator i(target, ec), end; !ec && i != end; i.increment(ec)) {
        if (!IsStagingName(i->path().filename().string()))
            continue;
        std::error_code kind;
        const bool folder = i->is_directory(kind) && !i->is_symlink(kind);
        if (kind)
            untold("cannot read " + i->path().string() + ": " + kind.message());
        else if (folder)
            found.push_back(i->path());
    }
    if (ec)
        untold("cannot list " + target.string() + ": " + ec.message());
    for (const fs::path& main : found) {
        const int lock = LockFolder(main);
        if (lock < 0) {
            // Gone, or its extraction is still removing what it replaced.
            if (errno != ENOENT && errno != ENOTDIR && errno != EWOULDBLOCK)
                untold(Reason("cannot open", main));
            continue;
        }
        const std::optional<FolderId> claim = Claimed().Take(lock, false);
        if (!claim) {
            ::close(lock);  // this process is removing what it replaced
            continue;
        }
        std::optional<std::string> identity = IdentityFound(lock, main);
        if (!identity) {
            untold(Reason("cannot read", main / kIdentityFile));
            Claimed().Release(*claim);
            ::close(lock);
            continue;
        }
        if (identity->empty()) {
            // Not one Zelvo made, nor anything it planned: left as it is,
            // unless a kill before its identity was whole left it so.
            RemoveIfUnrecorded(main);
            Claimed().Release(*claim);
            ::close(lock);
            continue;
        }
        std::unique_ptr<Staging> staging(new Staging(target, main, lock));
        staging->claim = claim;
        staging->identities[0] = std::move(*identity);
        const std::optional<std::string> text = ReadFile(main / kRootsFile);
        if (const auto roots = text ? ParseRoots(*text) : std::nullopt) {
            for (const fs::path& r : *roots) {
                const fs::path folder = target / r / main.filename();
                const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                staging->relatives.push_back(r);
                staging->folders.push_back(folder);
                staging->foldings.emplace_back();
                staging->identities.push_back(fd < 0 ? std::string() : RecordedIdentity(fd, folder));
                if (fd >= 0)
                    ::close(fd);
            }
        }
        if (!staging->Remove())
            untold("cannot put back the files of an interrupted update in " + main.string());
    }
    return good;
}
