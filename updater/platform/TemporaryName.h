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
