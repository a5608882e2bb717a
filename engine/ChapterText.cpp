/*
 * Reads whole regular files into a string or byte image, derives the path of a compiled chapter
 * and finds an existing file under that name in any letter case, and scans a chapter header for
 * tags, comments, names and numbers. HeaderFind bounds each header search to the text before the
 * first NUL, and BlankComments builds on it. The checks at the end tell a compiled image by its
 * fixed leading bytes.
 */
#include "ChapterText.h"
#include "RegularFile.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

// Fails when the file cannot be opened, is longer than limit, or reading reports an error; the
// buffer is cleared only once open and size checks pass.
template <typename Buffer>
bool ReadWhole(const std::string& path, Buffer& buffer, std::uintmax_t limit)
{
    std::uintmax_t size = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenRegularFile(path, size), std::fclose);
    // A file longer than the limit is not read at all.
    if (!file || size > limit)
        return false;
    buffer.clear();
    // Straight into the chunk, with no stream buffer in between; a short
    // chunk means the end was reached.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) {
        buffer.insert(buffer.end(), chunk, chunk + got);
        if (got < sizeof chunk)
            break;
    }
    return !std::ferror(file.get());
}

// A backslash separates folders only on Windows.
bool IsSeparator(char c)
{
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

} // namespace

bool ReadWholeFile(const std::string& path, std::string& text) { return ReadWhole(path, text, UINTMAX_MAX); }
bool ReadWholeFile(const std::string& path, TByteImage& image, std::uintmax_t limit)
{
    return ReadWhole(path, image, limit);
}

// Only a dot inside the last name counts as an extension: "a/b.txt" gives "a/b.qch", while
// "d.v2/names" gives "d.v2/names.qch".
std::string CompiledPathFor(const std::string& path)
{
    std::size_t nameStart = path.size();
    while (nameStart > 0 && !IsSeparator(path[nameStart - 1]))
        --nameStart;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return path + ".qch";
    return path.substr(0, dot + 1) + "qch";
}

std::string ExistingPathIgnoringCase(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path wanted(path);
    // An existing path, or one whose check fails, is returned unchanged; only a missing file
    // starts the folder scan.
    if (fs::exists(wanted, ec) || ec)
        return path;
    const std::string name = Cp1252UpperString(wanted.filename().string());
    const fs::path folder = wanted.has_parent_path() ? wanted.parent_path() : fs::path(".");
    std::string found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        // The smallest of several variants, so the choice does not depend on the listing order.
        if (Cp1252UpperString(candidate) == name && (found.empty() || candidate < found))
            found = candidate;
    }
    return found.empty() ? path : (folder / found).string();
}

// A match ending past the first NUL is refused: in "AB\0NAMES", "NAMES" is found at 3, past the
// limit 2, so npos is returned.
std::size_t HeaderFind(const std::string& header, const char* word, std::size_t from)
{
    const std::size_t limit = header.find('\0');
    const std::size_t at = header.find(word, from);
    if (at == std::string::npos || (limit != std::string::npos && at + std::char_traits<char>::length(word) > limit))
        return std::string::npos;
    return at;
}

// Blanks each comment up to, not including, its '\r', and never past the first NUL.
void BlankComments(std::string& header)
{
    const std::size_t limit = std::min(header.find('\0'), header.size());
    std::size_t p = 0;
    while ((p = HeaderFind(header, "//", p)) != std::string::npos) {
        while (p < limit && header[p] != '\r')
            header[p++] = ' ';
        if (p >= limit)
            break;
        ++p;
    }
}

// Scans the whole file text, not just the header: for `NAMES "Ann" "Bo";` it yields "Ann", then
// "Bo", then stops at the `";` after Bo. An unclosed quote takes the rest of the text.
std::vector<std::string> ScanNames(const std::string& text, std::size_t names)
{
    std::vector<std::string> result;
    const std::size_t length = text.size();
    std::size_t p = names;
    while (p + 1 < length) {
        if (text[p] == '"' && text[p + 1] == ';')
            break;
        std::size_t q = text.find('"', p + 1);
        if (q == std::string::npos)
            q = length;
        std::size_t r = q < length ? text.find('"', q + 1) : length;
        if (r == std::string::npos)
            r = length;
        result.push_back(q < length ? text.substr(q + 1, r - q - 1) : std::string());
        p = r;
    }
    return result;
}

// Skips white space, reads an optional sign, then digits up to the first non-digit; "12x" gives 12
// and an empty string 0. Values saturate at 2000000000.
long ReadDecimal(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    constexpr long limit = 2000000000L;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value >= limit / 10 ? limit : value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

// A compiled chapter starts with a NUL byte and carries "Kivo" from offset 3.
bool IsCompiledChapter(const std::string& header)
{
    return header.size() >= 7 && header[0] == '\0' && header.compare(3, 4, "Kivo") == 0;
}

// Byte 1 holds the checksum of the chapter file and byte 2 must be 1 or 2.
bool IsValidCompiledImage(const TByteImage& image, std::uint8_t checksum)
{
    return image.size() >= 3 && image[1] == checksum && (image[2] == 1 || image[2] == 2);
}
