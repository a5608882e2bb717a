// The names under which a file is written beside the one it replaces: the
// name, ".", and six letters or digits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr char kTemporaryLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
inline constexpr std::size_t kTemporarySuffix = 6;

inline bool IsTemporaryBeside(const std::string& name, const std::string& base)
{
    if (name.size() != base.size() + 1 + kTemporarySuffix || !name.starts_with(base) || name[base.size()] != '.')
        return false;
    for (std::size_t i = base.size() + 1; i < name.size(); ++i)
        if (std::string_view(kTemporaryLetters).find(name[i]) == std::string_view::npos)
            return false;
    return true;
}
