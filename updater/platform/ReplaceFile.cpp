/*
 * Writes the bytes into a fresh temporary beside the target, copies the old file's permission bits
 * onto it, flushes it to disk and renames it over the target. RemoveReplaceLeftovers clears the
 * regular temporaries, named in that pattern, that a killed run left in the target's folder.
 */
#include "ReplaceFile.h"

#include "TemporaryName.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

bool ReplaceFile(const QString& path, const QByteArray& bytes)
{
    const std::string target = QFile::encodeName(path).toStdString();
    struct stat old;
    const bool existed = ::stat(target.c_str(), &old) == 0;
    std::string temporary;
    // A new file gets what any new file gets (0666 less the umask).
    const int fd = CreateTemporaryBeside(target, O_WRONLY, 0666, temporary);
    if (fd < 0)
        return false;
    // The old file's permission bits are set before any byte is written, and fsync makes the
    // contents durable before the rename can expose them.
    bool good = (!existed || ::fchmod(fd, old.st_mode & 07777) == 0)
        && ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
    // close runs even after a failure, so the descriptor is never leaked; its own error still
    // counts.
    good = ::close(fd) == 0 && good;
    // A rename within one folder swaps the name in one step, so a reader finds the old file or the
    // new one.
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
    // An error opening or stepping through the folder ends the loop quietly; symlink_status keeps
    // a link with a matching name from being followed or removed.
    for (fs::directory_iterator i(target.parent_path(), ec), end; !ec && i != end; i.increment(ec)) {
        std::error_code ignored;
        if (IsTemporaryBeside(i->path().filename().string(), base) && i->symlink_status(ignored).type() == fs::file_type::regular)
            fs::remove(i->path(), ignored);
    }
}
