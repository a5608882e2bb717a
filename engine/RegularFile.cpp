#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens path without waiting (a named pipe would wait for its other end) and keeps the
// descriptor only when it is a regular file; -1 otherwise.
int OpenRegular(const std::string& path, int flags, struct stat& st)
{
    // What is not a regular file is not opened at all: opening a device may do something.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return -1;
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    // The name may have changed hands since the first look: the open file decides.
    const int status = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || status < 0
        || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::FILE* Stream(int fd, const char* mode)
{
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, mode);
    if (!file)
        ::close(fd);
    return file;
}

} // namespace

std::FILE* OpenRegularFile(const std::string& path, std::uintmax_t& size)
{
    struct stat st {};
    std::FILE* file = Stream(OpenRegular(path, O_RDONLY, st), "rb");
    size = file ? static_cast<std::uintmax_t>(st.st_size) : 0;
    return file;
}

std::FILE* CreateRegularFile(const std::string& path)
{
    // Not emptied by the open itself: only once it is known to be a regular file.
    struct stat st {};
    int fd = OpenRegular(path, O_WRONLY | O_CREAT, st);
    if (fd >= 0 && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        fd = -1;
    }
    return Stream(fd, "wb");
}
