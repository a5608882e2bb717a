#include "Unzip32.h"

#include "Placement.h"
#include "TemporaryName.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Member {
    zip_uint64_t index;
    fs::path relative;
    bool folder;
    std::optional<mode_t> mode;  // permission bits the archive records for a file
};

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::optional<fs::path> MemberPath(std::string name)
{
    for (char& c : name)
        if (c == '\\')
            c = '/';  // archives made on Windows may use either separator
    if (name.empty() || name[0] == '/' || (name.size() > 1 && name[1] == ':'))
        return std::nullopt;
    fs::path relative;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string step = name.substr(start, end - start);
        if (step == "..")
            return std::nullopt;
        if (!step.empty() && step != ".")
            relative /= step;
        start = end + 1;
    }
    return relative;
}

namespace {

bool CheckMember(zip_t* z, zip_uint64_t i, Member& m, std::string& error)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, i, ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
        error = std::string("unreadable member: ") + zip_strerror(z);
        return false;
    }
    const std::string name = st.name;
    m.index = i;
    m.folder = !name.empty() && (name.back() == '/' || name.back() == '\\');
    const std::optional<fs::path> relative = MemberPath(name);
    if (!relative) {
        error = "member outside the target folder: " + name;
        return false;
    }
    m.relative = *relative;
    if (m.relative.empty() && !m.folder) {
        error = "file member without a name: " + name;
        return false;
    }
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, i, 0, &opsys, &attributes) == 0
        && opsys == ZIP_OPSYS_UNIX) {
        const mode_t type = (attributes >> 16) & S_IFMT;
        if (type != 0 && type != S_IFREG && type != S_IFDIR) {
            error = "link or special member: " + name;
            return false;
        }
        if (type == S_IFDIR)
            m.folder = true;
        // Never setuid, setgid or sticky; none at all means none recorded.
        const mode_t bits = (attributes >> 16) & 0777;
        if (bits != 0 && !m.folder)
            m.mode = bits;
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        error = "encrypted member: " + name;
        return false;
    }
    if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0)) {
        error = "unsupported compression: " + name;
        return false;
    }
    return true;
}

// Reads a member to its end, where libzip checks its CRC, handing each piece
// to write.
bool ReadMember(zip_file_t* in, const Member& m, std::string& error,
                const std::function<bool(const char*, std::size_t)>& write)
{
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const zip_int64_t n = zip_fread(in, buffer.data(), buffer.size());
        if (n < 0) {
            error = m.relative.string() + ": " + zip_file_strerror(in);
            return false;
        }
        if (n == 0)
            return true;
        if (!write(buffer.data(), static_cast<std::size_t>(n)))
            return false;
    }
}

// A member that is not written is still read whole: the archive is good or
// refused as a whole.
bool CheckContents(zip_t* z, const Member& m, std::string& error)
{
    std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(z, m.index, 0));
    if (!in) {
        error = "cannot read " + m.relative.string() + ": " + zip_strerror(z);
        return false;
    }
    return ReadMember(in.get(), m, error, [](const char*, std::size_t) { return true; });
}

// Reads the member whole into its staging folder; libzip checks its CRC at
// the end. The staged file gets the mode it will have in place.
bool StageMember(zip_t* z, const Member& m, const fs::path& target, Staging& staging, StagedFile& f,
                 std::string& error)
{
    const fs::path destination = target / m.relative;
    const fs::path path = staging.Folder(f.root) / f.name;
    std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(z, m.index, 0));
    // Created with the recorded bits, less the umask, as any new file is.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, m.mode.value_or(0666));
    std::unique_ptr<std::FILE, FileCloser> out(fd < 0 ? nullptr : ::fdopen(fd, "wb"));
    if (fd >= 0 && !out)
        ::close(fd);
    if (!in || !out) {
        error = "cannot stage " + m.relative.string() + ": " + zip_strerror(z);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = "cannot stage " + m.relative.string();
        return false;
    }
    f.inode = st.st_ino;
    // Archives made on Windows record no mode: keep the replaced file's.
    struct stat old;
    if (!m.mode && ::stat(destination.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 0777) != 0) {
        error = "cannot set the mode of " + destination.string();
        return false;
    }
    const bool read = ReadMember(in.get(), m, error, [&](const char* bytes, std::size_t n) {
        if (std::fwrite(bytes, 1, n, out.get()) == n)
            return true;
        error = "cannot write " + path.string();
        return false;
    });
    if (!read)
        return false;
    if (std::fclose(out.release()) != 0) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// Every destination must be free for its kind, so that no move fails half-way
// on a file where a folder goes, or a folder where a file goes.
bool CheckDestinations(const std::vector<Member>& members, const fs::path& target, std::string& error)
{
    std::set<fs::path> files, folders;
    for (const Member& m : members) {
        for (fs::path p = m.folder ? m.relative : m.relative.parent_path(); !p.empty(); p = p.parent_path())
            folders.insert(p);
        if (!m.folder)
            files.insert(m.relative);
    }
    std::error_code ec;
    for (const fs::path& f : files)
        if (folders.count(f) || fs::is_directory(fs::symlink_status(target / f, ec))) {
            error = "a file where a folder is: " + f.string();
            return false;
        }
    for (const fs::path& d : folders) {
        const fs::file_status st = fs::status(target / d, ec);
        if (fs::exists(st) && !fs::is_directory(st)) {
            error = "a folder where a file is: " + d.string();
            return false;
        }
    }
    return true;
}

std::string Folded(std::string name)
{
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return name;
}

// Where a name lands below the target, as the file system knows it: the
// deepest folder on its way that exists (links followed) and the rest of its
// path. That folder is told by its device and inode, or, where the file
// system numbers a folder by the name it is asked by, by its device and its
// whole path folded. Where the file system folds case (told by its probe, or
// the folder's own mark), the rest is folded too (only A to Z: telling more
// would not be cheap). Two names with one place reach one file.
//
// Where a folder folds case, a name is also written as the folder already
// spells it (or as the first member spelt it), as Windows keeps a name's
// case when it writes over it: the client's names stay as they are, and the
// file system is never asked for one file by two spellings, which some FUSE
// layers take for two files.
class Destinations {
public:
    struct Place {
        std::string folder;  // the folder it lies in, ending in '/'
        std::string name;

        std::string Key() const { return folder + name; }
    };

    Destinations(fs::path target, Staging& staging) : target(std::move(target)), staging(staging) {}

    fs::path Spelled(const fs::path& relative)
    {
        fs::path spelled;
        for (const fs::path& step : relative) {
            Listing& folder = ListingOf(spelled);
            std::string name = step.string();
            if (folder.folds && !folder.spellings.count(name))
                name = folder.names.try_emplace(Folded(name), name).first->second;
            spelled /= name;
        }
        return spelled;
    }

    // A staging folder's name at any step, compared without regard to case
    // (A to Z) where the folder it lies in folds case: there it is the name
    // it reaches.
    bool TakesStagingName(const fs::path& relative)
    {
        fs::path folder;
        for (const fs::path& step : relative) {
            const std::string name = step.string();
            if (IsStagingName(ListingOf(folder).folds ? Folded(name) : name))
                return true;
            folder /= step;
        }
        return false;
    }

    Place Locate(const fs::path& relative)
    {
        auto [known, fresh] = folders.try_emplace(relative.parent_path().native());
        if (fresh)
            known->second = FolderOf(relative.parent_path());
        const Folder& f = known->second;
        const std::string name = relative.filename().string();
        return {f.folder + (f.folds ? Folded(f.rest) : f.rest), f.folds ? Folded(name) : name};
    }

private:
    // A folder's names by their folded spelling, where it folds case, and
    // as they are spelt there (a name the folder holds as written is kept).
    struct Listing {
        bool folds = false;
        std::map<std::string, std::string> names;
        std::set<std::string> spellings;
    };

    Listing& ListingOf(const fs::path& folder)
    {
        auto [listing, fresh] = listings.try_emplace(folder.native());
        if (!fresh)
            return listing->second;
        const fs::path path = target / folder;
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        listing->second.folds = staging.CaseOf(folder).folds || (fd >= 0 && MarkedToFoldCase(fd));
        if (fd >= 0)
            ::close(fd);
        std::error_code ec;
        if (listing->second.folds)
            for (fs::directory_iterator i(path, ec), end; !ec && i != end; i.increment(ec)) {
                const std::string name = i->path().filename().string();
                listing->second.names.try_emplace(Folded(name), name);
                listing->second.spellings.insert(name);
            }
        return listing->second;
    }

    struct Folder {
        std::string folder;  // the deepest one that exists
        std::string rest;    // the steps below it, each ending in '/'
        bool folds = false;
    };

    Folder FolderOf(const fs::path& parent)
    {
        Folder f;
        fs::path deepest = target;
        bool below = false;
        for (const fs::path& step : parent) {
            struct stat st;
            if (!below && ::stat((deepest / step).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                deepest /= step;
            else {
                below = true;
                f.rest += step.string() + "/";
            }
        }
        const CaseFolding whole = staging.CaseOf(parent);
        const int fd = ::open(deepest.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st;
        if (fd >= 0 && ::fstat(fd, &st) == 0) {
            f.folds = whole.folds || MarkedToFoldCase(fd);
            f.folder = std::to_string(st.st_dev) + ":";
            char* real = whole.byName ? ::realpath(deepest.c_str(), nullptr) : nullptr;
            f.folder += real ? Folded(real) : std::to_string(st.st_ino);
            f.folder += "/";
            std::free(real);
        } else {
            f.folder = deepest.string() + "/";  // cannot be seen: its name must do
        }
        if (fd >= 0)
            ::close(fd);
        return f;
    }

    fs::path target;
    Staging& staging;
    std::map<std::string, Folder> folders;  // by the parent below the target
    std::map<std::string, Listing> listings;  // by the folder below the target
};

// A member that would take a temporary's name beside a name where Zelvo
// keeps one (in any spelling that reaches it): the start would remove it.
bool TakesATemporaryName(const std::vector<Member>& members, Destinations& destinations,
                         const std::vector<fs::path>& temporaries, std::string& error)
{
    std::vector<Destinations::Place> beside;
    for (const fs::path& t : temporaries)
        beside.push_back(destinations.Locate(t));
    for (const Member& m : members) {
        if (m.relative.empty())
            continue;
        const Destinations::Place place = destinations.Locate(m.relative);
        for (const Destinations::Place& b : beside)
            if (place.folder == b.folder && IsTemporaryBeside(place.name, b.name)) {
                error = "member with a name Zelvo keeps for itself: " + m.relative.string();
                return true;
            }
    }
    return false;
}

// Which file members are written: each destination gets the last member that
// names it, as unpacking them in order would leave it, and a file that only
// Zelvo writes gets none.
std::vector<bool> MembersToWrite(const std::vector<Member>& members, Destinations& destinations,
                                 const std::vector<fs::path>& ownFiles)
{
    std::set<std::string> taken;
    for (const fs::path& own : ownFiles)
        taken.insert(destinations.Locate(own).Key());
    std::vector<bool> write(members.size());
    for (std::size_t i = members.size(); i-- > 0;)
        write[i] = !members[i].folder && taken.insert(destinations.Locate(members[i].relative).Key()).second;
    return write;
}

// The folders the members need that the target lacks, each after its parent.
std::vector<fs::path> NewFolders(const std::vector<Member>& members, const fs::path& target)
{
    std::vector<fs::path> created;
    std::set<fs::path> seen;
    for (const Member& m : members) {
        fs::path folder;
        for (const fs::path& step : m.folder ? m.relative : m.relative.parent_path()) {
            folder /= step;
            std::error_code ec;
            if (seen.insert(folder).second && !fs::exists(target / folder, ec))
                created.push_back(folder);
        }
    }
    return created;
}

}  // namespace

bool ExtractArchive(const fs::path& archive, const fs::path& target, std::string& error, OldFiles* oldFiles,
                    const OwnNames& own, const ClientLock* held)
{
    // One update at a time: what another Zelvo is placing here is its own
    // to finish or undo.
    std::optional<ClientLock> taken;
    if (!held)
        held = &taken.emplace(target);
    if (!held->Held()) {
        error = held->Busy() ? "another update is placing files in " + target.string()
                             : "cannot lock " + target.string() + ": " + std::strerror(held->Error());
        return false;
    }
    // What a killed run left half-placed goes back first: the checks below
    // must see the client as it was.
    if (!RecoverInterrupted(*held, target, error))
        return false;
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> z(zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        error = "not a readable zip archive: " + std::string(zip_error_strerror(&e));
        zip_error_fini(&e);
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    std::vector<Member> members(static_cast<std::size_t>(count < 0 ? 0 : count));
    for (zip_uint64_t i = 0; i < members.size(); ++i)
        if (!CheckMember(z.get(), i, members[i], error))
            return false;

    // Removed with what it holds on every way out, unless handed on. Made
    // before the names are compared: how the file system takes case is
    // probed in it.
    std::unique_ptr<Staging> staging = Staging::Create(target, error);
    if (!staging)
        return false;
    Destinations destinations(target, *staging);
    for (Member& m : members) {
        // A staging folder's name, anywhere in the path, would be taken for
        // a leftover of a killed run and removed. Where the disk folds case,
        // the name as it stands there decides, in any case.
        m.relative = destinations.Spelled(m.relative);
        if (destinations.TakesStagingName(m.relative)) {
            error = "member with a name Zelvo keeps for itself: " + m.relative.string();
            return false;
        }
    }
    if (!CheckDestinations(members, target, error))
        return false;
    if (TakesATemporaryName(members, destinations, own.temporaries, error))
        return false;
    const std::vector<bool> write = MembersToWrite(members, destinations, own.files);
    std::vector<StagedFile> files;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        if (m.folder)
            continue;
        if (!write[i]) {
            if (!CheckContents(z.get(), m, error))
                return false;
            continue;
        }
        StagedFile f;
        f.name = std::to_string(m.index);
        f.relative = m.relative;
        if (!staging->RootFor(m.relative, f.root, error) || !StageMember(z.get(), m, target, *staging, f, error))
            return false;
        files.push_back(std::move(f));
    }
    if (!staging->Place(NewFolders(members, target), files, error))
        return false;
    if (oldFiles)
        oldFiles->RemoveLater(std::move(staging));
    return true;
}
