// The files that list books and chapters: "book.dat", the titles of chapter files and of
// compiled chapters. Their bytes come from anywhere, so these readers need no window (they
// are fuzzed on their own) and read only regular files.
#pragma once

#include <QByteArray>
#include <array>

namespace kivo::books {

// The start-up scan reads this much of a "book.dat": the title ends within it.
inline constexpr qint64 kBookTitleBytes = 255;
// A chapter file's tags stand in its first 2048 bytes.
inline constexpr qint64 kChapterHeaderBytes = 2048;
// Far more than the model of any name list takes; a larger "*.qch" is no compiled chapter.
inline constexpr qint64 kMaxCompiledChapterBytes = qint64(64) << 20;

// One line of a "book.dat" from `pos`: the bytes up to the first CR or the end of the data;
// `pos` moves two bytes past that CR.
QByteArray ReadBookLine(const QByteArray& data, qsizetype& pos);

// Lines 1 to 4 of a "book.dat"; a line the data does not reach is empty.
std::array<QByteArray, 4> BookLines(const QByteArray& data);

// A book's title: the first line within the first 255 bytes of its "book.dat". False when the
// file cannot be read.
bool ReadBookTitle(const QByteArray& path, QByteArray& title);

// Lines 1 to 4 of a "book.dat"; false when it cannot be read.
bool ReadBookFile(const QByteArray& path, std::array<QByteArray, 4>& lines);

// The list title of a chapter file from its first bytes (at most 2048) and its length in
// bytes, which seeds the descrambling; "" when it has none.
QByteArray ChapterTitle(QByteArray header, qint64 fileLength);
QByteArray ReadChapterTitle(const QByteArray& path);

// The list title of a compiled chapter: after three bytes, the NUL-ended header text, then
// the NUL-ended title. False when the bytes end before it does.
bool CompiledChapterTitle(const QByteArray& bytes, QByteArray& title);
// The same from a file, reading only as far as the title's end. False also when the file
// cannot be read or is too large to be a compiled chapter.
bool ReadCompiledChapterTitle(const QByteArray& path, QByteArray& title);

}  // namespace kivo::books
