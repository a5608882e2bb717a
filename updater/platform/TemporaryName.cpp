/*
 * Creates files beside a path under the hidden temporary name of TemporaryName.h. Each file is
 * either kept under that name for a later rename, or unnamed at once so that it lives only as long
 * as its descriptor.
 */
#include "TemporaryName.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>

int CreateTemporaryBeside(const std::string& path, int access, unsigned mode, std::string& temporary)
{
    // One generator, seeded once per process, serves every call.
    static std::mt19937 random{std::random_device{}()};
    const std::filesystem::path p(path);
    const std::string prefix = (p.parent_path() / TemporaryPrefix(p.filename().string())).string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = prefix;
        for (std::size_t i = 0; i < kTemporarySuffix; ++i)
            temporary += kTemporaryLetters[random() % (sizeof kTemporaryLetters - 1)];
        // O_EXCL with O_NOFOLLOW makes the open fail instead of reusing or following anything at
        // that name; only EEXIST draws again, up to 100 times.
        const int fd = ::open(temporary.c_str(), access | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

int CreateUnnamedFile(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // Where the file system refuses O_TMPFILE, a named temporary is made and then unlinked.
    if (const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); fd >= 0)
        return fd;
    std::string temporary;
    const int fd = CreateTemporaryBeside(path, O_RDWR, 0600, temporary);
    // If the unlink fails, the descriptor is closed, so no caller gets a file that is still
    // visible by name.
    if (fd >= 0 && ::unlink(temporary.c_str()) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
