// The name under which a file is written beside the one it replaces: hidden
// and marked as Zelvo's, so that no one takes it for a copy of their own:
// ".", the name, ".zelvo-" and six letters or digits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr char kTemporaryLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
inline constexpr std::size_t kTemporarySuffix = 6;

// The temporary's name for a file named base, up to its six letters.
inline std::string TemporaryPrefix(const std::string& base)
{
    return "." + base + ".zelvo-";
}

inline bool IsTemporaryBeside(const std::string& name, const std::string& base)
{
    const std::string prefix = TemporaryPrefix(base);
    if (name.size() != prefix.size() + kTemporarySuffix || !name.starts_with(prefix))
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i)
        if (std::string_view(kTemporaryLetters).find(name[i]) == std::string_view::npos)
            return false;
    return true;
}

// Creates a new file under a temporary name beside path (opened with access:
// O_WRONLY or O_RDWR); its name in temporary. -1 when it cannot be made.
int CreateTemporaryBeside(const std::string& path, int access, unsigned mode, std::string& temporary);

// A file open for reading and writing, in path's folder, that no one else
// sees and a kill cannot leave behind: unnamed where the file system allows
// it; elsewhere made under path's temporary name and unnamed at once (what a
// kill in between leaves is a temporary beside path, which a start removes).
// Its descriptor, or -1.
int CreateUnnamedFile(const std::string& path);
