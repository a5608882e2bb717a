/*
 * POSIX side of the window program's file access: directory listing, bounded reading and
 * whole-file writing, all with paths as raw bytes. FindFiles lists a folder through opendir and
 * fnmatch, and ExistingFileNoCase builds a case-blind lookup on it. TReadFile keeps the descriptor
 * and size that OpenRegular hands back, and ReadFileStart reads through it. WriteWholeFile creates
 * a file exclusively or, when asked, replaces one through OpenRegular.
 */
#include "FindFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "RegularFile.h"

namespace kivo::platform {

char PathSeparator() { return '/'; }

// An empty `dir` lists the current folder. Each entry is stat'ed as `dir + name`, so `dir` must
// end in a separator. With FNM_CASEFOLD, "*.KVO" also matches "a.kvo". A folder that cannot be
// opened gives an empty list.
std::vector<TSearchRec> FindFiles(const QByteArray& dir, const QByteArray& pattern, unsigned attrs) {
  std::vector<TSearchRec> found;
  DIR* d = opendir(dir.isEmpty() ? "." : dir.constData());
  if (!d) return found;
  while (dirent* e = readdir(d)) {
    const QByteArray name(e->d_name);
    if (fnmatch(pattern.constData(), e->d_name, FNM_CASEFOLD) != 0) continue;
    TSearchRec rec;
    rec.Name = name;
    // "." and ".." start with a dot but are not counted as hidden, so they pass even without
    // faHidden.
    rec.IsHidden = name.startsWith('.') && name != "." && name != "..";
    if (rec.IsHidden && !(attrs & faHidden)) continue;
    struct stat st {};
    // stat follows links, so a link to a folder counts as a folder. A failed stat counts as no
    // folder.
    rec.IsFolder = stat((dir + name).constData(), &st) == 0 && S_ISDIR(st.st_mode);
    found.push_back(std::move(rec));
  }
  closedir(d);
  return found;
}

namespace {
bool IsRegularFile(const QByteArray& path) {
  struct stat st {};
  return stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

// A negative Fd marks the file as not open, and IsOpen and ReadMore both test for it.
TReadFile::TReadFile(const QByteArray& path) {
  std::uintmax_t size = 0;
  Fd = OpenRegular(path.toStdString(), TOpenFor::Reading, size);
  FileSize = qint64(size);
}

TReadFile::~TReadFile() {
  if (Fd >= 0) close(Fd);
}

// Grows `bytes` by `count`, then trims it back to what was read. EINTR is retried, and end of file
// or an error stops the loop. Example: 10 bytes held, count 100, file yields 40: size 50, true.
bool TReadFile::ReadMore(QByteArray& bytes, qint64 count) {
  if (Fd < 0 || count <= 0) return false;
  const qsizetype before = bytes.size();
  bytes.resize(before + count);
  qint64 got = 0;
  while (got < count) {
    const ssize_t n = read(Fd, bytes.data() + before + got, size_t(count - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += n;
  }
  bytes.resize(before + got);
  return got > 0;
}

namespace {
// Removes the file at `path` only while it is still the one described by `made`: another
// process may have put its own file under that name since.
void RemoveIfSame(const QByteArray& path, const struct stat& made) {
  struct stat now {};
  if (lstat(path.constData(), &now) == 0 && now.st_dev == made.st_dev && now.st_ino == made.st_ino)
    unlink(path.constData());
}
}  // namespace

bool WriteWholeFile(const QByteArray& path, QByteArrayView bytes, TIfExists ifExists) {
  // Made exclusively, the file is known to be this call's own, and only such a file is removed.
  int fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  struct stat made {};
  const bool own = fd >= 0 && fstat(fd, &made) == 0;
  // A file that is replaced was not made by this call, so `own` stays false and a failed write
  // leaves it in place.
  if (fd < 0 && errno == EEXIST && ifExists == TIfExists::Replace) {
    std::uintmax_t size = 0;
    fd = OpenRegular(path.toStdString(), TOpenFor::Replacing, size);
  }
  if (fd < 0) return false;
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  // A file system may report a failed write only when the file is closed.
  const bool whole = close(fd) == 0 && done == bytes.size();
  // Only a file this call created is removed, and only while the same device and inode still stand
  // at `path`.
  if (!whole && own) RemoveIfSame(path, made);
  return whole;
}

// A limit of 4096 on a 1000-byte file reads 1000 bytes. The result is true once the file opened,
// even if fewer bytes arrive.
bool ReadFileStart(const QByteArray& path, qint64 limit, QByteArray& bytes, qint64* fileSize) {
  bytes.clear();
  TReadFile file(path);
  if (!file.IsOpen()) return false;
  if (fileSize) *fileSize = file.Size();
  file.ReadMore(bytes, limit < 0 ? file.Size() : std::min(limit, file.Size()));
  return true;
}

QByteArray ExistingFileNoCase(const QByteArray& path) {
  if (IsRegularFile(path)) return path;
  // With no separator, lastIndexOf gives -1, so `dir` is empty, `name` is the whole path, and the
  // current folder is searched.
  const qsizetype slash = path.lastIndexOf(PathSeparator());
  const QByteArray dir = path.left(slash + 1);
  const QByteArray name = path.mid(slash + 1);
  // The first match in file-system order wins.
  for (const TSearchRec& rec : FindFiles(dir, "*", faHidden))
    if (!rec.IsFolder && rec.Name.compare(name, Qt::CaseInsensitive) == 0 && IsRegularFile(dir + rec.Name))
      return dir + rec.Name;
  return {};
}

}  // namespace kivo::platform
