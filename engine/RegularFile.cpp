#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegular(const std::string& path, TOpenFor purpose, std::uintmax_t& size)
{
    size = 0;
    // What is not a regular file is not opened at all: opening a device may do something.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return -1;
    // Without waiting: a named pipe would wait for its other end. Not emptied by the
    // open itself, only once it is known to be a regular file.
    const int flags = purpose == TOpenFor::Reading ? O_RDONLY : O_WRONLY | O_CREAT;
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    // The name may have changed hands since the first look: the open file decides.
    const int status = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || status < 0
        || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0
        || (purpose == TOpenFor::Replacing && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return -1;
    }
    size = purpose == TOpenFor::Reading ? static_cast<std::uintmax_t>(st.st_size) : 0;
    return fd;
}

namespace {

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
    return Stream(OpenRegular(path, TOpenFor::Reading, size), "rb");
}

std::FILE* CreateRegularFile(const std::string& path)
{
    std::uintmax_t size = 0;
    return Stream(OpenRegular(path, TOpenFor::Replacing, size), "wb");
}
