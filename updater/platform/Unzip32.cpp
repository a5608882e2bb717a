#include "Unzip32.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr char kStagingPrefix[] = ".descomprimiendo-";
constexpr std::size_t kStagingNameLength = sizeof kStagingPrefix - 1 + 6;  // mkdtemp's XXXXXX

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

// The member's path below the target (empty for the target itself), or
// nothing when it may not be written: absolute, with a drive, or with a ".."
// step.
std::optional<fs::path> SafeRelativePath(std::string name)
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
    const std::optional<fs::path> relative = SafeRelativePath(name);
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

// Reads the member whole into a file; libzip checks its CRC at the end.
bool StageMember(zip_t* z, const Member& m, const fs::path& destination, std::string& error)
{
    std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(z, m.index, 0));
    // Created with the recorded bits, less the umask, as any new file is.
    const int fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, m.mode.value_or(0666));
    std::unique_ptr<std::FILE, FileCloser> out(fd < 0 ? nullptr : ::fdopen(fd, "wb"));
    if (fd >= 0 && !out)
        ::close(fd);
    if (!in || !out) {
        error = "cannot stage " + m.relative.string() + ": " + zip_strerror(z);
        return false;
    }
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
        if (n < 0) {
            error = m.relative.string() + ": " + zip_file_strerror(in.get());
            return false;
        }
        if (n == 0)
            break;
        if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), out.get()) != static_cast<std::size_t>(n)) {
            error = "cannot write " + destination.string();
            return false;
        }
    }
    if (std::fclose(out.release()) != 0) {
        error = "cannot write " + destination.string();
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

// Puts the staged members in place one by one, keeping what each move
// replaces, so that a failure part-way can put everything back.
class Placement {
public:
    Placement(const fs::path& staging, const fs::path& target) : staging(staging), target(target) {}

    bool Place(const Member& m, std::string& error)
    {
        if (!Folders(m.folder ? m.relative : m.relative.parent_path(), error))
            return false;
        return m.folder || File(m, error);
    }

    // Back to how the target was: replaced files return, new ones and the
    // folders made for them go.
    void Undo()
    {
        std::error_code ignored;
        for (auto c = changes.rbegin(); c != changes.rend(); ++c) {
            if (c->saved.empty())
                fs::remove(c->destination, ignored);
            else
                fs::rename(c->saved, c->destination, ignored);
        }
        for (auto f = createdFolders.rbegin(); f != createdFolders.rend(); ++f)
            fs::remove(*f, ignored);
    }

private:
    struct Change {
        fs::path destination;
        fs::path saved;  // the file it replaced, kept in the staging folder; empty when new
    };

    bool Folders(const fs::path& relative, std::string& error)
    {
        fs::path folder = target;
        for (const fs::path& step : relative) {
            folder /= step;
            std::error_code ec;
            if (fs::create_directory(folder, ec))
                createdFolders.push_back(folder);
            else if (ec) {
                error = "cannot create " + folder.string() + ": " + ec.message();
                return false;
            }
        }
        return true;
    }

    bool File(const Member& m, std::string& error)
    {
        const fs::path staged = staging / std::to_string(m.index);
        const fs::path destination = target / m.relative;
        Change change{destination, {}};
        struct stat old;
        if (::lstat(destination.c_str(), &old) == 0) {
            // Archives made on Windows record no mode: keep the replaced file's.
            struct stat followed;
            if (!m.mode && ::stat(destination.c_str(), &followed) == 0
                && ::chmod(staged.c_str(), followed.st_mode & 0777) != 0) {
                error = "cannot set the mode of " + destination.string();
                return false;
            }
            change.saved = staging / ("antes-" + std::to_string(m.index));
            if (::link(destination.c_str(), change.saved.c_str()) != 0) {
                std::error_code ec;  // a file system without hard links: a copy will do
                fs::copy(destination, change.saved, fs::copy_options::copy_symlinks, ec);
                if (ec) {
                    error = "cannot keep " + destination.string() + ": " + ec.message();
                    return false;
                }
            }
        }
        std::error_code ec;
        fs::rename(staged, destination, ec);
        if (ec) {
            error = "cannot write " + destination.string() + ": " + ec.message();
            return false;
        }
        changes.push_back(change);
        return true;
    }

    fs::path staging, target;
    std::vector<fs::path> createdFolders;
    std::vector<Change> changes;
};

}  // namespace

bool ExtractArchive(const fs::path& archive, const fs::path& target, std::string& error)
{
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
    if (!CheckDestinations(members, target, error))
        return false;

    std::string pattern = (target / (std::string(kStagingPrefix) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        error = "cannot create a staging folder in " + target.string();
        return false;
    }
    const fs::path staging = pattern;
    bool good = true;
    for (const Member& m : members)
        if (!m.folder && !(good = StageMember(z.get(), m, staging / std::to_string(m.index), error)))
            break;
    if (good) {
        Placement placement(staging, target);
        for (const Member& m : members)
            if (!(good = placement.Place(m, error))) {
                placement.Undo();
                break;
            }
    }
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    return good;
}

void RemoveStagingLeftovers(const fs::path& target)
{
    std::error_code ec;
    for (fs::directory_iterator i(target, ec), end; !ec && i != end; i.increment(ec)) {
        const std::string name = i->path().filename().string();
        std::error_code ignored;
        if (name.size() == kStagingNameLength && name.starts_with(kStagingPrefix)
            && fs::is_directory(i->symlink_status(ignored)))
            fs::remove_all(i->path(), ignored);
    }
}
