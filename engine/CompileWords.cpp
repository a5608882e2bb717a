// Compilation, word by word: elements, pairs, adjacency, shapes, positions.
#include "KivoChapter.h"
#include "LoadState.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

namespace {

const char* const TooManyElements = "Too many different elements";
const char* const TooFewInName = "Too few elements in name #";
const char* const TooLongInName = "Too many elements in name #";
const char* const LongElementInName = "Too long element in name #";

constexpr int MaxVowelElements = 99;
constexpr int MaxConsonantElements = 1023;
constexpr int MaxWordElements = 31;
// A shape holds one character per element, "0" plus its length: from 208
// letters on that is no digit any more (208 itself would be a NUL, which the
// compiled chapter cannot hold).
constexpr std::size_t MaxElementLength = 207;

bool IsSeparator(char c) { return c == ' ' || c == '-'; }

std::string NameMessage(const char* text, std::size_t index, const std::string& name)
{
    return text + std::to_string(index + 1) + " (" + name + ")";
}

long long PairKey(int first, int second) { return static_cast<long long>(first) * 4096 + second; }

} // namespace

// Number of an element text, added to its table when new; -1 when the table
// is full.
template <typename Table>
static int ElementNumber(std::unordered_map<std::string, int>& known, Table& table, int& count,
    int most, std::string text)
{
    auto [it, added] = known.try_emplace(std::move(text), count);
    if (added) {
        if (count == most)
            return -1;
        table[count++] = it->first;
    }
    return it->second;
}

// Length of the element that starts at u: a MULTI element (vowel, non-vowel,
// the same vowel), else the longest run of vowels or of consonants.
std::size_t TKivoChapter::ElementLength(const std::string& s, std::size_t u, bool multi) const
{
    const std::size_t n = s.size();
    const bool vowel = IsVowel(s[u]);
    if (vowel && multi && u + 2 < n && s[u + 2] == s[u] && !IsVowel(s[u + 1]) && (u + 3 == n || !IsVowel(s[u + 3])))
        return 3;
    std::size_t len = 1;
    while (u + len < n && (vowel ? IsVowel(s[u + len]) : IsConsonant(s[u + len])))
        ++len;
    return len;
}

// One name: its words into the word list and its structure text.
bool TKivoChapter::SplitName(TLoadState& load, std::size_t index, std::string& structure)
{
    const std::string& s = load.Names[index];
    const std::size_t n = s.size();
    structure.clear();
    std::size_t u = 0;
    int k = 0;
    bool vowelFirst = false;
    for (;;) {
        if (u < n && !IsSeparator(s[u])) {
            const std::size_t len = ElementLength(s, u, load.Multi);
            const bool vowel = IsVowel(s[u]);
            const int known = vowel ? VowelCount : ConsonantCount;
            const int entry = vowel
                ? ElementNumber(load.VowelIndex, VowelElements, VowelCount, MaxVowelElements, s.substr(u, len))
                : ElementNumber(load.ConsonantIndex, ConsonantElements, ConsonantCount, MaxConsonantElements,
                      s.substr(u, len));
            if (entry < 0) {
                ErrorText = TooManyElements;
                return false;
            }
            const int number = vowel ? entry : 100 + entry;
            // A new element needs a shape digit (a consonant element is
            // counted with its specials written out).
            const bool added = (vowel ? VowelCount : ConsonantCount) > known;
            if (added && (vowel ? len : ExpandSpecials(ConsonantElements[entry]).size()) > MaxElementLength) {
                ErrorText = NameMessage(LongElementInName, index, s);
                return false;
            }
            // The position tables have 32 columns: a longer word cannot be learned.
            if (k == MaxWordElements) {
                ErrorText = NameMessage(TooLongInName, index, s);
                return false;
            }
            if (k == 0)
                vowelFirst = number < 100;
            load.WordElements.push_back(number);
            MaxElements = std::max(MaxElements, ++k);
            u += len;
            continue;
        }
        if (k < 2) {
            ErrorText = NameMessage(TooFewInName, index, s);
            return false;
        }
        const int code = 2 * (k - 2) + (vowelFirst ? 1 : 0);
        load.WordCodes.push_back(code);
        load.WordBegin.push_back(static_cast<int>(load.WordElements.size()));
        structure += std::to_string(code);
        while (u < n && IsSeparator(s[u]))
            structure.push_back(s[u++]);
        k = 0;
        if (u >= n)
            return true;
    }
}

// The elements of every word, the word list, structure codes and, for the
// single template "*", the learned templates.
bool TKivoChapter::LearnElements(TLoadState& load)
{
    VowelCount = 0;
    ConsonantCount = 0;
    MaxElements = 0;
    const bool learning = TemplateCount == 1 && Templates[0] == "*";
    if (learning)
        TemplateCount = 0;
    std::unordered_map<std::string, int> templates;
    std::string structure;
    for (std::size_t index = 0; index < load.Names.size(); ++index) {
        if (!SplitName(load, index, structure))
            return false;
        if (learning) {
            auto [it, added] = templates.try_emplace(structure, TemplateCount);
            if (added)
                AddTemplate(structure, 1);
            else
                ++TemplateWeights[it->second];
        }
    }
    return true;
}

// Start and end pairs, and what stood before each end pair.
void TKivoChapter::LearnPairs(const TLoadState& load)
{
    std::unordered_map<long long, int> starts, ends;
    for (int i = 0; i < load.WordCount(); ++i) {
        const int* w = load.Word(i);
        const int k = load.WordLength(i);
        auto [s, newStart] = starts.try_emplace(PairKey(w[0], w[1]), StartPairCount);
        if (newStart) {
            StartPairs.push_back({w[0], w[1]});
            StartPairFreq.push_back(0);
            ++StartPairCount;
        }
        ++StartPairFreq[s->second];
        auto [e, newEnd] = ends.try_emplace(PairKey(w[k - 2], w[k - 1]), EndPairCount);
        if (newEnd) {
            EndPairs.push_back({w[k - 2], w[k - 1]});
            EndPairFreq.push_back(0);
            EndPrev1.emplace_back();
            EndPrev2.emplace_back();
            ++EndPairCount;
        }
        const int g = e->second;
        ++EndPairFreq[g];
        if (k >= 3)
            EndPrev1[g][ContextSlot(w[k - 3])] = 1;
        if (k >= 4)
            EndPrev2[g][ContextSlot(w[k - 4])] = 1;
    }
}

// Which elements may follow which.
void TKivoChapter::LearnAdjacency(const TLoadState& load)
{
    auto firstClass = [this](int e) { return ConsonantClass(ConsonantElements[e - 100].front()); };
    auto lastClass = [this](int e) { return ConsonantClass(ConsonantElements[e - 100].back()); };
    for (int i = 0; i < load.WordCount(); ++i) {
        const int* w = load.Word(i);
        const int k = load.WordLength(i);
        for (int q = 1; q < k; ++q) {
            const int e = w[q];
            if (e >= 100) {
                ConsAfterVowel[firstClass(e)][w[q - 1]] = 1;
                if (q >= 2 && !IsMultiElement(VowelElements[w[q - 1]]))
                    ConsAfterCons[firstClass(e)][lastClass(w[q - 2])] = 1;
            } else {
                VowelAfterCons[e][lastClass(w[q - 1])] = 1;
                if (q >= 2)
                    VowelAfterVowel[e][w[q - 2]] = 1;
            }
        }
    }
}

// Structure frequencies and the shapes of every code.
void TKivoChapter::LearnShapes(const TLoadState& load)
{
    std::array<std::unordered_map<std::string, int>, KivoCodes> known;
    std::string shape;
    for (int i = 0; i < load.WordCount(); ++i) {
        const int* w = load.Word(i);
        const int k = load.WordLength(i);
        const int code = load.WordCodes[i];
        ++StructureFreq[code];
        shape.clear();
        for (int j = 0; j < k; ++j) {
            if (w[j] < 100) {
                const std::string& v = VowelElements[w[j]];
                shape.push_back(load.Multi && IsMultiElement(v) ? '0' : static_cast<char>('0' + v.size()));
            } else {
                shape.push_back(static_cast<char>('0' + ExpandSpecials(ConsonantElements[w[j] - 100]).size()));
            }
        }
        auto [it, added] = known[code].try_emplace(shape, ShapeCount[code]);
        if (added) {
            Shapes[code].push_back(shape);
            ShapeFreq[code].push_back(0);
            ++ShapeCount[code];
        }
        ++ShapeFreq[code][it->second];
    }
}

// An element's text with every special-consonant digit written out. Each
// special is replaced once over the text as it stands, so a special that
// itself holds a digit cannot make the replacement loop.
std::string TKivoChapter::ExpandSpecials(const std::string& element) const
{
    std::string text = element;
    for (int j = 0; j < SpecialCount; ++j) {
        const char digit = static_cast<char>('0' + j);
        if (text.find(digit) == std::string::npos)
            continue;
        std::string out;
        for (char c : text) {
            if (c == digit)
                out += SpecialConsonants[j];
            else
                out.push_back(c);
        }
        text = out;
    }
    return text;
}

// How often each element stood in each position column.
void TKivoChapter::CountPositions(const TLoadState& load)
{
    const int h = MaxElements;
    auto row = [this](int e) -> std::array<int, KivoColumns>& {
        return e < 100 ? VowelPositions[e] : ConsonantPositions[e - 100];
    };
    for (int i = 0; i < load.WordCount(); ++i) {
        const int* w = load.Word(i);
        const int k = load.WordLength(i);
        ++row(w[0])[0];
        const int s = w[0] < 100 ? (h - 1 - k) / 2 : (h - k) / 2;
        for (int j = 1; j <= k - 2; ++j) {
            if (Shuffle) {
                ++row(w[j])[1];
            } else {
                const int a = (j + 1) / 2;
                ++row(w[j])[a];
                ++row(w[j])[a + s];
            }
        }
        ++row(w[k - 1])[h - 1];
    }
}
