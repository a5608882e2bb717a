#include "ReplaceFile.h"

#include "TemporaryName.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>

namespace {

// Creates a new file beside path; its name in temporary.
int CreateBeside(const std::string& path, mode_t mode, std::string& temporary)
{
    static std::mt19937 random{std::random_device{}()};
    const std::filesystem::path p(path);
    const std::string prefix = (p.parent_path() / TemporaryPrefix(p.filename().string())).string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = prefix;
        for (std::size_t i = 0; i < kTemporarySuffix; ++i)
            temporary += kTemporaryLetters[random() % (sizeof kTemporaryLetters - 1)];
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

}  // namespace

bool ReplaceFile(const QString& path, const QByteArray& bytes)
{
    const std::string target = QFile::encodeName(path).toStdString();
    struct stat old;
    const bool existed = ::stat(target.c_str(), &old) == 0;
    std::string temporary;
    // A new file gets what any new file gets (0666 less the umask).
    const int fd = CreateBeside(target, 0666, temporary);
    if (fd < 0)
        return false;
    bool good = (!existed || ::fchmod(fd, old.st_mode & 07777) == 0)
        && ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
    good = ::close(fd) == 0 && good;
    good = good && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!good)
        ::unlink(temporary.c_str());
    return good;
}

void RemoveReplaceLeftovers(const QString& path)
{
    namespace fs = std::filesystem;
    const fs::path target = QFile::encodeName(path).toStdString();
    const std::string base = target.filename().string();
    std::error_code ec;
    for (fs::directory_iterator i(target.parent_path(), ec), end; !ec && i != end; i.increment(ec)) {
        std::error_code ignored;
        if (IsTemporaryBeside(i->path().filename().string(), base) && i->symlink_status(ignored).type() == fs::file_type::regular)
            fs::remove(i->path(), ignored);
    }
}
