/*
 * Splits the save command's byte paths at the last "/" found by NameStart, to add a default
 * extension and to take the folder and the file name apart.
 */
#include "SavePath.h"

namespace kivo {
namespace {

constexpr char kSeparator = '/';

// Index of the first character after the last separator (0 when there is none).
size_t NameStart(std::string_view path)
{
    const size_t sep = path.rfind(kSeparator);
    // "/a/b.txt" gives 3; "b.txt" gives 0.
    return sep == std::string_view::npos ? 0 : sep + 1;
}

}  // namespace

std::string WithDefaultExtension(std::string_view path, int filterIndex)
{
    std::string result(path);
    // A trailing dot counts: "notes." is kept as it is.
    if (path.find('.', NameStart(path)) != std::string_view::npos)
        return result;
    if (filterIndex == 1)
        result += ".rtf";
    else if (filterIndex == 2)
        result += ".txt";
    return result;
}

std::string FolderOf(std::string_view path)
{
    const size_t start = NameStart(path);
    if (start == 0)
        return {};
    // "/x" gives "/"; "a/b" gives "a".
    if (start == 1)
        return std::string(1, kSeparator);
    return std::string(path.substr(0, start - 1));
}

std::string FileNameOf(std::string_view path)
{
    return std::string(path.substr(NameStart(path)));
}

}  // namespace kivo
