#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Adopt(QFile& file, int fd, QIODevice::OpenMode mode)
{
    if (file.open(fd, mode, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}

// A new file under the name: whatever may be replaced goes first, and the
// file is created only where nothing stands (a link put there meanwhile is
// not followed).
bool Create(QFile& file, const char* name)
{
    struct stat st {};
    if (::lstat(name, &st) == 0 && (!(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) || ::unlink(name) != 0))
        return false;
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    return fd >= 0 && Adopt(file, fd, QIODevice::WriteOnly);
}

}  // namespace

bool OpenRegular(QFile& file, QIODevice::OpenMode mode)
{
    const QByteArray name = QFile::encodeName(file.fileName());
    if (mode & QIODevice::WriteOnly)
        return Create(file, name.constData());
    // What is not a regular file is not opened at all: opening a device may
    // do something.
    struct stat st {};
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return false;
    // Without waiting: a named pipe would wait for its other end.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The name may have changed hands since the first look: the open file
    // decides.
    const int status = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    return Adopt(file, fd, QIODevice::ReadOnly);
}
