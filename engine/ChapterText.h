// Text helpers of the chapter loader (internal to the engine).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KivoChapter.h"

// Reads a whole regular file; false when it cannot be opened or read, or when it is
// longer than `limit` bytes (nothing of it is read then).
bool ReadWholeFile(const std::string& path, std::string& text);
bool ReadWholeFile(const std::string& path, TByteImage& image, std::uintmax_t limit);
// The path with its file name's extension replaced by "qch" (".qch" appended
// when the file name has none).
std::string CompiledPathFor(const std::string& path);
// The path itself when it names an existing entry, else the first entry of its
// folder whose name matches without regard to case, else the path unchanged.
std::string ExistingPathIgnoringCase(const std::string& path);
// First occurrence of word at or after from, in header up to its first NUL.
std::size_t HeaderFind(const std::string& header, const char* word, std::size_t from);
// Blanks every "//" comment up to the next CR (or the header's end).
void BlankComments(std::string& header);
// The items of the NAMES list that starts at position names of the file text.
std::vector<std::string> ScanNames(const std::string& text, std::size_t names);
// Standard decimal conversion: leading blanks, a sign, digits; no digits give
// 0; saturates instead of overflowing.
long ReadDecimal(const std::string& text);
// A compiled chapter: lead byte 0 and "Kivo" at offsets 3 to 6.
bool IsCompiledChapter(const std::string& header);
// The longest compiled chapter that a chapter file of `length` bytes can give.
std::uintmax_t MaxCompiledImageSize(std::uintmax_t length);
// The validity test: byte 1 is the checksum, byte 2 a version this engine writes.
bool IsValidCompiledImage(const TByteImage& image, std::uint8_t checksum);
