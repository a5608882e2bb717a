/*
 * Turns the first bytes of book and chapter files into titles and lines. Book lines end at a CR
 * and skip the byte after it; a chapter header without TITLE in plain text is descrambled, seeded
 * with the file length, before its quoted title is taken; compiled chapters hold their title
 * between two NULs. Each Read function fetches only as many bytes as its parser needs and hands
 * them to the byte-level function beside it.
 */
#include "BookFiles.h"

#include <algorithm>

#include "ScrambleStream.h"
#include "platform/FindFiles.h"

namespace kivo::books {

using platform::ReadFileStart;
using platform::TReadFile;

QByteArray ReadBookLine(const QByteArray& data, qsizetype& pos) {
  const qsizetype start = std::clamp<qsizetype>(pos, 0, data.size());
  qsizetype cr = data.indexOf('\r', start);
  if (cr < 0) cr = data.size();
  // For "Title\r\nX" the first call returns "Title" and sets pos to 7, the second returns "X" and
  // sets pos to 10; a third clamps 10 to the size 8 and returns an empty line, which is how
  // missing lines come out empty.
  pos = cr + 2;
  return data.mid(start, cr - start);
}

std::array<QByteArray, 4> BookLines(const QByteArray& data) {
  std::array<QByteArray, 4> lines;
  qsizetype pos = 0;
  for (QByteArray& line : lines) line = ReadBookLine(data, pos);
  return lines;
}

bool ReadBookTitle(const QByteArray& path, QByteArray& title) {
  QByteArray bytes;
  if (!ReadFileStart(path, kBookTitleBytes, bytes)) return false;
  qsizetype pos = 0;
  title = ReadBookLine(bytes, pos);
  return true;
}

bool ReadBookFile(const QByteArray& path, std::array<QByteArray, 4>& lines) {
  QByteArray data;
  if (!ReadFileStart(path, -1, data)) return false;
  lines = BookLines(data);
  return true;
}

QByteArray ChapterTitle(QByteArray header, qint64 fileLength) {
  header.truncate(kChapterHeaderBytes);
  // The searches see the header as text that ends at its first NUL.
  const auto text = [&header] {
    const qsizetype nul = header.indexOf('\0');
    return nul < 0 ? header : header.left(nul);
  };
  // Plain text is tried first; only a header without TITLE is descrambled in place, seeded with
  // the low 32 bits of the length, and searched again.
  if (!text().contains("TITLE"))
    ScrambleStream(std::uint32_t(fileLength)).Apply(header.data(), size_t(header.size()));
  const QByteArray h = text();
  if (!h.contains("TITLE")) return {};
  // The first quote of the header, wherever TITLE stands, up to the first quote and semicolon.
  const qsizetype quote = h.indexOf('"');
  if (quote < 0) return {};
  const qsizetype close = h.indexOf("\";", quote + 1);
  if (close < 0) return {};
  return h.mid(quote + 1, close - quote - 1);
}

QByteArray ReadChapterTitle(const QByteArray& path) {
  QByteArray header;
  qint64 length = 0;
  if (!ReadFileStart(path, kChapterHeaderBytes, header, &length)) return {};
  return ChapterTitle(header, length);
}

bool CompiledChapterTitle(const QByteArray& bytes, QByteArray& title) {
  title.clear();
  // The search starts at index 3, past the three leading bytes; for "abcH\0T\0" the header ends at
  // 4, the title ends at 6, and the title is "T".
  const qsizetype headerEnd = bytes.size() > 3 ? bytes.indexOf('\0', 3) : -1;
  if (headerEnd < 0) return false;
  const qsizetype titleEnd = bytes.indexOf('\0', headerEnd + 1);
  if (titleEnd < 0) return false;
  title = bytes.mid(headerEnd + 1, titleEnd - headerEnd - 1);
  return true;
}

bool ReadCompiledChapterTitle(const QByteArray& path, QByteArray& title) {
  title.clear();
  TReadFile file(path);
  if (!file.IsOpen() || file.Size() > kMaxCompiledChapterBytes) return false;
  // Reads on until the two NULs that end the header text and the title have come by.
  constexpr qint64 kPiece = 4096;
  QByteArray bytes;
  // `from` starts where CompiledChapterTitle looks and keeps where scanning stopped, so each piece
  // is searched only once; `ends` counts the NULs found.
  qsizetype from = 3;
  int ends = 0;
  while (ends < 2 && bytes.size() < kMaxCompiledChapterBytes &&
         file.ReadMore(bytes, std::min(kPiece, kMaxCompiledChapterBytes - bytes.size()))) {
    while (ends < 2) {
      const qsizetype at = from < bytes.size() ? bytes.indexOf('\0', from) : -1;
      if (at < 0) {
        from = std::max(from, bytes.size());
        break;
      }
      ++ends;
      from = at + 1;
    }
  }
  // The loop only decides how much to read; the title is parsed again from the whole buffer.
  return CompiledChapterTitle(bytes, title);
}

}  // namespace kivo::books
