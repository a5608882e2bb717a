// ValidateName: the gate every generated part passes before it joins a name.
#include "KivoChapter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Index of each byte in Letters, -1 for bytes that are no letter.
const std::array<int, 256>& LetterIndex()
{
    static const std::array<int, 256> table = [] {
        std::array<int, 256> t{};
        t.fill(-1);
        for (int i = static_cast<int>(Letters.size()) - 1; i >= 0; --i)
            t[static_cast<unsigned char>(Letters[i])] = i;
        return t;
    }();
    return table;
}

const std::array<std::string, 34>& UpperBadWords()
{
    static const std::array<std::string, 34> words = [] {
        std::array<std::string, 34> w;
        for (std::size_t i = 0; i < BadWords.size(); ++i)
            w[i] = Cp1252UpperString(BadWords[i]);
        return w;
    }();
    return words;
}

// Two windows of four characters are compared; the last four characters form
// no window of their own, so a part needs six characters to fail. Parts can
// grow to thousands of characters, so the windows are compared as words,
// sorted, rather than pair by pair.
bool HasRepeatedWindow(const std::string& part)
{
    const std::size_t windows = part.size() < 5 ? 0 : part.size() - 4;
    if (windows < 2)
        return false;
    std::array<std::uint32_t, 64> small;
    std::vector<std::uint32_t> large;
    std::uint32_t* words = small.data();
    if (windows > small.size()) {
        large.resize(windows);
        words = large.data();
    }
    for (std::size_t i = 0; i < windows; ++i)
        std::memcpy(&words[i], part.data() + i, 4);
    std::sort(words, words + windows);
    return std::adjacent_find(words, words + windows) != words + windows;
}

} // namespace

std::string TKivoChapter::ValidateName(const std::string& part, int level) const
{
    for (const std::string& bad : UpperBadWords())
        if (part == bad)
            return "!BAD";
    if (level == 0)
        return "";

    if (HasRepeatedWindow(part))
        return "!REP";

    // A letter must not come back sooner than in any sample name. Only the
    // nearest return at distance 2 or more is tested from each position.
    const int len = static_cast<int>(part.size());
    const auto& index = LetterIndex();
    for (int k = 0; k < len - 2; ++k) {
        const std::size_t j = part.find(part[k], k + 2);
        if (j == std::string::npos)
            continue;
        const int x = index[static_cast<unsigned char>(part[k])];
        if (x >= 0 && MinDist[x] > static_cast<int>(j) - k)
            return std::string("!DIST/") + part[k];
    }
    if (level == 1)
        return "";

    // The first letter in table order (spaces and hyphens left out) that
    // takes more of the part than in any sample name. Letters occurs once
    // each, so only the letters of the part need a look.
    std::array<int, 256> counts{};
    for (char c : part)
        ++counts[static_cast<unsigned char>(c)];
    int first = -1;
    for (char c : part) {
        const int x = index[static_cast<unsigned char>(c)];
        const int count = counts[static_cast<unsigned char>(c)];
        if (x < 0 || x >= 126 || count < 2 || (first >= 0 && x >= first))
            continue;
        const int share = (200 * count + len) / (2 * len);  // whole percent, half up
        if (share > MaxFreq[x])
            first = x;
    }
    return first < 0 ? "" : std::string("!FREQ/") + Letters[first];
}
