// Compilation of the sample names into the generation model.
#include "KivoChapter.h"
#include "LoadState.h"

#include <algorithm>
#include <climits>

// Position of c in Letters, or -1 when c is not there; the table is built on the first call only,
// and a letter listed twice keeps its later position.
int LetterIndex(char c)
{
    static const auto table = [] {
        std::array<int, 256> t;
        t.fill(-1);
        for (std::size_t i = 0; i < Letters.size(); ++i)
            t[static_cast<unsigned char>(Letters[i])] = static_cast<int>(i);
        return t;
    }();
    return table[static_cast<unsigned char>(c)];
}

int TKivoChapter::ConsonantClass(char c) const
{
    const std::size_t at = Consonants.find(c);
    // A character missing from Consonants falls into class 0, together with the first consonant.
    return at == std::string::npos ? 0 : static_cast<int>(at);
}

int TKivoChapter::ContextSlot(int element) const
{
    // Vowel elements keep their numbers; a consonant element maps to 100 plus the class of its
    // last letter, e.g. an element ending in Consonants[3] gives slot 103.
    if (element < 100)
        return element;
    const std::string& text = ConsonantElements[element - 100];
    return 100 + ConsonantClass(text.back());
}

bool TKivoChapter::IsMultiElement(const std::string& element) const
{
    return element.size() == 3 && IsConsonant(element[1]);
}

// Size the per-load tables for NameCount and clear the model.
void TKivoChapter::ClearModel(TLoadState& load)
{
    RaiseGauge();
    // Computed in 64 bits so a large NameCount cannot overflow; e.g. 50 names give 150, raised to
    // 256, and 1000 names give 3000.
    const long long three = 3LL * NameCount;
    SizeModel(three > 256 ? static_cast<int>(std::min<long long>(three, INT_MAX)) : 256);
    load.WordElements.clear();
    // The leading 0 lets word i span WordBegin[i] up to WordBegin[i + 1], since SplitName pushes
    // each word's end.
    load.WordBegin.assign(1, 0);
    load.WordCodes.clear();

    ClearFixedTables();
    ConsonantCount = 0;
    VowelCount = 0;
    MaxElements = 0;
    SpecialCount = 0;
    StartPairCount = 0;
    EndPairCount = 0;
    RaiseGauge();
    RaiseGauge();
}

// Every fixed table of the model to its empty state; the large ones give
// back their rows, which then read as zeros until the load writes them.
void TKivoChapter::ClearFixedTables()
{
    VowelPositions.Clear();
    ConsonantPositions.Clear();
    VowelAfterCons.Clear();
    ConsAfterVowel.Clear();
    VowelAfterVowel.Clear();
    for (auto& row : ConsAfterCons)
        row.fill(0);
    // 255 stands for no repeat seen; LearnLetterStatistics only lowers it.
    MinDist.fill(255);
    MaxFreq.fill(0);
    StructureFreq.fill(0);
    ShapeCount.fill(0);
}

// The compile, after the sizing.
bool TKivoChapter::Compile(TLoadState& load)
{
    // Letter statistics must read the raw names before BuildElementStrings rewrites them in place,
    // and the word list from LearnElements feeds every later step; a failure there leaves
    // ErrorText set.
    LearnLetterStatistics(load);
    RaiseGauge();
    BuildElementStrings(load);
    RaiseGauge();
    if (!LearnElements(load))
        return false;
    RaiseGauge();
    LearnPairs(load);
    RaiseGauge();
    LearnAdjacency(load);
    RaiseGauge();
    LearnShapes(load);
    FitCapacityToModel();
    RaiseGauge();
    CountPositions(load);
    return true;
}

// Smallest repeat distance and largest share of every letter.
void TKivoChapter::LearnLetterStatistics(const TLoadState& load)
{
    std::array<long long, 256> count;
    std::array<std::size_t, 256> seen;
    std::vector<std::size_t> next;
    for (const std::string& name : load.Names) {
        const std::size_t n = name.size();
        if (n == 0)
            continue;
        // next[p]: the next position holding the same character, n when none.
        next.assign(n, n);
        seen.fill(n);
        // Scanning backwards, seen[c] always holds the nearest later position of c.
        for (std::size_t p = n; p-- > 0;) {
            const auto c = static_cast<unsigned char>(name[p]);
            next[p] = seen[c];
            seen[c] = p;
        }
        // The last two positions are never a start.
        for (std::size_t p = 0; p + 2 < n; ++p) {
            // A repeat right after p is skipped; the search goes on past it.
            std::size_t q = next[p];
            // In "AAXA", p = 0 first finds 1, skips it and measures the distance 3.
            if (q == p + 1)
                q = next[q];
            const int letter = LetterIndex(name[p]);
            if (q < n && letter >= 0 && static_cast<long long>(q - p) < MinDist[letter])
                MinDist[letter] = static_cast<int>(q - p);
        }
        count.fill(0);
        for (char c : name)
            ++count[static_cast<unsigned char>(c)];
        const long long len = static_cast<long long>(n);
        for (int i = 0; i < 128; ++i) {
            const long long c = count[static_cast<unsigned char>(Letters[i])];
            // A percentage rounded half up: a letter once in three gives (200 + 3) / 6 = 33, twice
            // gives 403 / 6 = 67.
            const int share = static_cast<int>((200 * c + len) / (2 * len));
            MaxFreq[i] = std::max(MaxFreq[i], share);
        }
    }
}

// Soft consonants, the Y and QU rules, then special consonants as digits.
void TKivoChapter::BuildElementStrings(TLoadState& load)
{
    std::string text;
    std::string out;
    for (std::string& name : load.Names) {
        const std::size_t n = name.size();
        text.clear();
        for (std::size_t q = 0; q < n; ++q) {
            const char c = name[q];
            const bool last = q + 1 == n;
            // Only with Soft: a consonant followed by H becomes its Cp1252Lower form and the H is
            // dropped, so "KH" gives one character.
            if (load.Soft && !last && IsConsonant(c) && name[q + 1] == 'H') {
                AppendChar(text, Cp1252Lower(c));
                ++q;
            } else if (YMode != 0 && c == 'Y') {
                // YMode 1 makes every Y the consonant 'y'; otherwise only a Y before a vowel is,
                // and other Y stay vowels.
                const bool consonant = YMode == 1 || (!last && IsVowel(name[q + 1]));
                AppendChar(text, consonant ? 'y' : 'Y');
            } else if (UMode == 2 && q + 2 < n && c == 'Q' && name[q + 1] == 'U' && IsVowel(name[q + 2])) {
                text += "Qu";
                ++q;
            } else {
                AppendChar(text, c);
            }
        }
        out.clear();
        for (std::size_t q = 0; q < text.size();) {
            int found = -1;
            if (IsConsonant(text[q]))
                for (int j = 0; j < SpecialCount && found < 0; ++j)
                    if (text.compare(q, SpecialConsonants[j].size(), SpecialConsonants[j]) == 0)
                        found = j;
            if (found >= 0) {
                // The special is replaced by its index digit, e.g. the third special by '2'.
                AppendChar(out, static_cast<char>('0' + found));
                q += SpecialConsonants[found].size();
            } else {
                AppendChar(out, text[q++]);
            }
        }
        // The names are overwritten, so every later stage sees element strings, not the sample
        // spelling.
        name = out;
    }
}
