// The window's readers of book and chapter files on arbitrary bytes. Each input is read as a
// "book.dat", a chapter file and a compiled chapter, once from memory and once from a file:
// both readings must agree, and what they return must lie within the input.
#include <sys/mman.h>
#include <unistd.h>

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "BookFiles.h"

using namespace kivo::books;

namespace {

// The readers' file lives in memory: no run, finished or crashed, leaves anything behind.
struct TInputFile {
  int Fd = -1;
  QByteArray Path;

  TInputFile() {
    Fd = memfd_create("kivo-fuzz-bookfiles", MFD_CLOEXEC);
    if (Fd < 0) std::abort();
    Path = "/proc/self/fd/" + QByteArray::number(Fd);
  }

  void Write(const QByteArray& bytes) const {
    if (ftruncate(Fd, 0) != 0) std::abort();
    for (qsizetype done = 0; done < bytes.size();) {
      const ssize_t n = pwrite(Fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
      if (n <= 0) std::abort();
      done += n;
    }
  }
};

void Check(bool condition) {
  if (!condition) std::abort();
}

void BookFile(const QByteArray& data, const TInputFile& file) {
  // Every line lies within the data, holds no CR, and each read moves on by two bytes at least.
  qsizetype pos = 0;
  for (int guard = 0; pos <= data.size(); ++guard) {
    Check(guard <= data.size());
    const qsizetype before = pos;
    const QByteArray line = ReadBookLine(data, pos);
    Check(pos >= before + 2 && !line.contains('\r') && data.mid(before, line.size()) == line);
  }
  QByteArray title;
  Check(ReadBookTitle(file.Path, title));
  qsizetype start = 0;
  Check(title == ReadBookLine(data.left(kBookTitleBytes), start) && title.size() <= kBookTitleBytes);
  std::array<QByteArray, 4> lines;
  Check(ReadBookFile(file.Path, lines) && lines == BookLines(data) && lines[0].startsWith(title));
}

void ChapterFile(const QByteArray& data, const TInputFile& file) {
  const QByteArray title = ChapterTitle(data.left(kChapterHeaderBytes), data.size());
  Check(title == ReadChapterTitle(file.Path));
  Check(title.size() < kChapterHeaderBytes && !title.contains('\0') && !title.contains("\";"));
  const QByteArray header = data.left(kChapterHeaderBytes);
  if (header.left(header.indexOf('\0') < 0 ? header.size() : header.indexOf('\0')).contains("TITLE"))
    Check(header.contains(title));  // a plain header is not descrambled
}

void CompiledChapter(const QByteArray& data, const TInputFile& file) {
  QByteArray title = "x", fromFile = "y";
  const bool listed = CompiledChapterTitle(data, title);
  Check(ReadCompiledChapterTitle(file.Path, fromFile) == listed && fromFile == title);
  Check(!title.contains('\0') && (!listed || data.indexOf(title, 4) >= 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TInputFile file;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  file.Write(bytes);
  BookFile(bytes, file);
  ChapterFile(bytes, file);
  CompiledChapter(bytes, file);
  return 0;
}
