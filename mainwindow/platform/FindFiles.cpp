#include "FindFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kivo::platform {

char PathSeparator() { return '/'; }

std::vector<TSearchRec> FindFiles(const QByteArray& dir, const QByteArray& pattern, unsigned attrs) {
  std::vector<TSearchRec> found;
  DIR* d = opendir(dir.isEmpty() ? "." : dir.constData());
  if (!d) return found;
  while (dirent* e = readdir(d)) {
    const QByteArray name(e->d_name);
    if (fnmatch(pattern.constData(), e->d_name, FNM_CASEFOLD) != 0) continue;
    TSearchRec rec;
    rec.Name = name;
    rec.IsHidden = name.startsWith('.') && name != "." && name != "..";
    if (rec.IsHidden && !(attrs & faHidden)) continue;
    struct stat st {};
    rec.IsFolder = stat((dir + name).constData(), &st) == 0 && S_ISDIR(st.st_mode);
    found.push_back(std::move(rec));
  }
  closedir(d);
  return found;
}

bool ReadFileStart(const QByteArray& path, qint64 limit, QByteArray& bytes, qint64* fileSize) {
  bytes.clear();
  const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return false;
  }
  const qint64 size = st.st_size;
  if (fileSize) *fileSize = size;
  const qint64 want = limit < 0 ? size : std::min(limit, size);
  bytes.resize(want);
  qint64 got = 0;
  while (got < want) {
    const ssize_t n = read(fd, bytes.data() + got, size_t(want - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += n;
  }
  bytes.resize(got);
  close(fd);
  return true;
}

QByteArray ExistingFileNoCase(const QByteArray& path) {
  struct stat st {};
  if (stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode)) return path;
  const qsizetype slash = path.lastIndexOf(PathSeparator());
  const QByteArray dir = path.left(slash + 1);
  const QByteArray name = path.mid(slash + 1);
  for (const TSearchRec& rec : FindFiles(dir, "*", faHidden))
    if (!rec.IsFolder && rec.Name.compare(name, Qt::CaseInsensitive) == 0) return dir + rec.Name;
  return {};
}

}  // namespace kivo::platform
