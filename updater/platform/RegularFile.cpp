#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool OpenRegular(QFile& file, QIODevice::OpenMode mode)
{
    const bool writing = mode & QIODevice::WriteOnly;
    const QByteArray name = QFile::encodeName(file.fileName());
    // What is not a regular file is not opened at all: opening a device may
    // do something.
    struct stat st {};
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return false;
    // Without waiting: a named pipe would wait for its other end.
    const int fd = ::open(name.constData(), (writing ? O_WRONLY | O_CREAT : O_RDONLY) | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // The name may have changed hands since the first look: the open file
    // decides.
    const int status = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0
        || (writing && ::ftruncate(fd, 0) != 0)
        || !file.open(fd, writing ? QIODevice::WriteOnly : QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}
