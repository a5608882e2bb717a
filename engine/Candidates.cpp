// The candidate lists of a position and their admission tests: kind, learned
// count at the column, initial letter, shape digit and the fit tables.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "GeneratorWork.h"

namespace Generator {

namespace {

// Text returns a reference, so numbers that are neither vowel nor consonant need a string that
// outlives the call.
const std::string EmptyText;

int Clamp(int value, int high) { return std::clamp(value, 0, high); }

// The longest element a shape digit can stand for: "0" plus 207 is the last byte.
constexpr long long MaxDigitLength = 255 - '0';

// The shape digit an element fits (the shape-digit rule): "0" for a multi
// vowel element, else "0" plus its character count (a consonant element's
// counted with its specials written out); -1 when no digit stands for it.
int FitsOf(const TPartWork& w, int n)
{
    const std::string& text = w.Text(n);
    if (w.IsVowelNumber(n)) {
        if (IsMultiVowel(text))
            return '0';
        // A vowel element that is not multi-vowel maps to '0' plus its size. For example, size 3
        // gives '3'. Empty text or a size above 207 gives -1, which keeps it out of every digit
        // list.
        return !text.empty() && static_cast<long long>(text.size()) <= MaxDigitLength ? '0' + static_cast<int>(text.size()) : -1;
    }
    // Consonants use the expanded length, so each special digit counts as its group's length.
    // Empty consonant text has length 0 and maps to '0'.
    const long long length = w.ExpandedLength(text);
    return length <= MaxDigitLength ? '0' + static_cast<int>(length) : -1;
}

char UpperLetter(char first) { return first == 0 ? 0 : Cp1252Upper(first); }

// Casting through unsigned char maps bytes above 127 to 128–255 instead of negative values. This
// keeps PairKey and the fit keys in the same range.
int Digit(char digit) { return static_cast<unsigned char>(digit); }

// Builds columns 0 through KivoColumns. The last one skips the position test and holds every
// element, which is the column used for AnyColumn. Vowels use numbers 0 onward and consonants 100
// onward in Fits, hence `base`.
void BuildColumns(const TPartWork& w, const TIndex& x, int count, int base, std::array<TIndex::TColumn, KivoColumns + 1>& columns)
{
    const auto& c = w.Chapter;
    for (int col = 0; col <= KivoColumns; ++col) {
        TIndex::TColumn& column = columns[col];
        for (int i = 0; i < count; ++i) {
            // An element enters a column only when its position count there is at least 1.
            if (col < KivoColumns && (base == 0 ? c.VowelPositions[i][col] : c.ConsonantPositions[i][col]) < 1)
                continue;
            column.All.push_back(i);
            // An element with no digit (-1) stays in All but never enters ByFits, so structural
            // lists never offer it.
            if (x.Fits[base + i] >= 0)
                column.ByFits.emplace_back(x.Fits[base + i], i);
        }
        // Sorting (digit, index) pairs keeps equal digits in index order, which ForKey relies on.
        std::sort(column.ByFits.begin(), column.ByFits.end());
    }
}

// Only pairs whose two members are both elements are kept, and the kind is 1 when the first member
// is a vowel. Fits never exceed 255, so 256*first+second is unique per digit pair.
void BuildPairs(const TPartWork& w, const TIndex& x, const std::vector<TElementPair>& pairs, int count, TIndex::TPairs& out)
{
    for (int i = 0; i < count; ++i) {
        const TElementPair& p = pairs[i];
        if (!w.IsElement(p.First) || !w.IsElement(p.Second))
            continue;
        const int kind = w.IsVowelNumber(p.First) ? 1 : 0;
        out.ByKind[kind].push_back(i);
        if (x.Fits[p.First] >= 0 && x.Fits[p.Second] >= 0)
            out.ByFits[kind].emplace_back(256 * x.Fits[p.First] + x.Fits[p.Second], i);
    }
    for (auto& byFits : out.ByFits)
        std::sort(byFits.begin(), byFits.end());
}

void BuildEndSets(const TPartWork& w, TIndex& x)
{
    const auto& c = w.Chapter;
    // Count is capped by both context tables, so EndPrev1[g] and EndPrev2[g] exist for every g
    // used. The bitsets need ceil(count/64) words; for example, 130 pairs need 3.
    const int count = std::min({w.EndPairCount, static_cast<int>(c.EndPrev1.size()), static_cast<int>(c.EndPrev2.size())});
    const std::size_t words = (static_cast<std::size_t>(count) + 63) / 64;
    // Every set holds `words` words from the start.
    auto add = [](TIndex::TPairSet& set, int g) { set[g / 64] |= std::uint64_t{1} << (g % 64); };
    for (int slot = 0; slot < KivoContextSlots; ++slot) {
        x.EndPrev1Sets[slot].assign(words, 0);
        x.EndPrev2Sets[slot].assign(words, 0);
    }
    for (int kind = 0; kind < 2; ++kind) {
        auto& sets = x.EndSetsByFits[kind];
        // Ends.ByFits is sorted by key, so equal keys are adjacent and form one set each.
        // EndSetsByFits therefore comes out sorted, which EndPairList's binary search needs.
        for (const auto& [key, g] : x.Ends.ByFits[kind]) {
            // Pairs at or beyond `count` have no bit in these sets.
            if (g >= count)
                continue;
            if (sets.empty() || sets.back().first != key)
                sets.emplace_back(key, TIndex::TPairSet(words, 0));
            add(sets.back().second, g);
        }
    }
    // Context rows are mostly zero: they are scanned a word at a time.
    auto addRow = [&](const std::array<std::uint8_t, KivoContextSlots>& row, std::array<TIndex::TPairSet, KivoContextSlots>& sets, int g) {
        for (int from = 0; from < KivoContextSlots; from += 8) {
            const int width = std::min(8, KivoContextSlots - from);
            std::uint64_t chunk = 0;
            // Copying only `width` bytes stays inside the row on a short final chunk, and the
            // unfilled high bytes of `chunk` stay 0.
            std::memcpy(&chunk, row.data() + from, static_cast<std::size_t>(width));
            if (chunk == 0)
                continue;
            for (int slot = from; slot < from + width; ++slot)
                if (row[slot])
                    add(sets[slot], g);
        }
    };
    for (int g = 0; g < count; ++g) {
        addRow(c.EndPrev1[g], x.EndPrev1Sets, g);
        addRow(c.EndPrev2[g], x.EndPrev2Sets, g);
    }
}

std::unique_ptr<const TIndex> BuildIndex(const TPartWork& w)
{
    auto x = std::make_unique<TIndex>();
    // Tables are indexed by element number, with vowels below 100 and consonants from 100.
    // Non-elements keep fit -1, the last class and letter 0.
    const int numbers = 100 + w.ConsonantCount;
    x->Fits.assign(numbers, -1);
    x->FirstClass.assign(numbers, KivoClasses - 1);
    x->LastClass.assign(numbers, KivoClasses - 1);
    x->Letter.assign(numbers, 0);
    x->StoredLetter.assign(numbers, 0);
    for (int n = 0; n < numbers; ++n) {
        if (!w.IsElement(n))
            continue;
        const std::string& text = w.Text(n);
        x->Fits[n] = FitsOf(w, n);
        x->FirstClass[n] = static_cast<std::uint8_t>(ClassOf(text.empty() ? 0 : text.front()));
        x->LastClass[n] = static_cast<std::uint8_t>(ClassOf(text.empty() ? 0 : text.back()));
        x->StoredLetter[n] = UpperLetter(text.empty() ? 0 : text.front());
        // Consonants are matched by the first character after special digits are written out,
        // while StoredLetter keeps the character as stored.
        x->Letter[n] = w.IsVowelNumber(n) ? x->StoredLetter[n] : UpperLetter(w.ExpandedFirst(text));
    }
    BuildColumns(w, *x, w.VowelCount, 0, x->VowelColumns);
    BuildColumns(w, *x, w.ConsonantCount, 100, x->ConsonantColumns);
    BuildPairs(w, *x, w.Chapter.StartPairs, w.StartPairCount, x->Starts);
    BuildPairs(w, *x, w.Chapter.EndPairs, w.EndPairCount, x->Ends);
    // This must follow BuildPairs for the ends, because it reads x->Ends.ByFits.
    BuildEndSets(w, *x);
    return x;
}

// The indexes of a list ordered by digit whose digit is `key`, in index order.
template <typename Visit>
void ForKey(const std::vector<std::pair<int, int>>& byFits, int key, Visit visit)
{
    // Indexes are never negative, so {key, -1} sorts before every entry with that key and
    // lower_bound lands on the first one.
    auto it = std::lower_bound(byFits.begin(), byFits.end(), std::pair<int, int>{key, -1});
    for (; it != byFits.end() && it->first == key; ++it)
        visit(it->second);
}

// The candidates of a list in index order: with Structural only those that
// fit the digit, else all.
template <typename Visit>
void ForCandidates(const std::vector<int>& all, const std::vector<std::pair<int, int>>& byFits, bool structural, int key,
    Visit visit)
{
    if (structural)
        ForKey(byFits, key, visit);
    else
        for (int i : all)
            visit(i);
}

// Consonant class of the last character of an element (63 for no element).
int LastClass(const TPartWork& w, int n)
{
    return w.IsElement(n) ? w.Index->LastClass[n] : KivoClasses - 1;
}

bool PassesInitialLetter(const TPartWork& w, char upperFirst)
{
    // '*' accepts every element. Otherwise an element with no letter (0) is always rejected.
    return w.InitialLetter == '*' || (upperFirst != 0 && upperFirst == w.InitialLetter);
}

bool Flag(std::uint8_t value) { return value != 0; }

void LogPair(const TPartWork& w, const TElementPair& p)
{
    if (!w.Log)
        return;
    WriteLog(w.Log, w.Text(p.First));
    WriteLog(w.Log, w.Text(p.Second));
    WriteLog(w.Log, " ");
}

void LogElement(const TPartWork& w, int n)
{
    if (!w.Log)
        return;
    WriteLog(w.Log, w.Text(n));
    WriteLog(w.Log, " ");
}

// Uses the same layout as the BuildPairs keys. For example, '2' and '3' give 256*50+51 = 12851.
int PairKey(char first, char second) { return 256 * Digit(first) + Digit(second); }

} // namespace

// Counts are clamped to the table bounds: vowels to 100, because vowel numbers stop below 100, and
// pair counts to the shorter of the pairs and their frequencies.
TPartWork::TPartWork(const TKivoChapter& chapter)
    : Chapter(chapter),
      VowelCount(Clamp(chapter.VowelCount, 100)),
      ConsonantCount(Clamp(chapter.ConsonantCount, KivoConsonantRows)),
      StartPairCount(Clamp(chapter.StartPairCount,
                           static_cast<int>(std::min(chapter.StartPairs.size(), chapter.StartPairFreq.size())))),
      EndPairCount(Clamp(chapter.EndPairCount,
                         static_cast<int>(std::min(chapter.EndPairs.size(), chapter.EndPairFreq.size()))))
{
    Specials = std::clamp(chapter.SpecialCount, 0, KivoMaxSpecials);
    for (int j = 0; j < Specials; ++j) {
        const std::string& group = chapter.SpecialConsonants[j];
        // Digits inside a group are written out by the later steps only.
        const bool plain = std::none_of(group.begin(), group.end(), [&](char ch) { return ch > '0' + j && ch < '0' + Specials; });
        const std::string expanded = plain ? std::string() : ExpandSpecials(chapter, std::string(1, static_cast<char>('0' + j)));
        const std::string& text = plain ? group : expanded;
        DigitLength[j] = static_cast<long long>(text.size());
        DigitFirst[j] = text.empty() ? 0 : text.front();
    }
    // The index is built once per chapter and cached there. It must be built after DigitLength and
    // DigitFirst are filled, because FitsOf and the consonant letters read them.
    if (!chapter.GeneratorIndex)
        chapter.GeneratorIndex = BuildIndex(*this);
    Index = chapter.GeneratorIndex.get();
}

long long TPartWork::ExpandedLength(std::string_view text) const
{
    long long length = 0;
    for (char ch : text)
        length += ch >= '0' && ch < '0' + Specials ? DigitLength[ch - '0'] : 1;
    return length;
}

char TPartWork::ExpandedFirst(std::string_view text) const
{
    for (char ch : text) {
        if (!(ch >= '0' && ch < '0' + Specials))
            return ch;
        // A special with an empty group is skipped. If nothing remains, the result is 0, meaning
        // no letter.
        if (DigitLength[ch - '0'] > 0)
            return DigitFirst[ch - '0'];
    }
    return 0;
}

const std::string& TPartWork::Text(int n) const
{
    if (IsVowelNumber(n))
        return Chapter.VowelElements[n];
    if (IsConsonantNumber(n))
        return Chapter.ConsonantElements[n - 100];
    return EmptyText;
}

void StartPairList(const TPartWork& w, bool vowelPosition, std::vector<int>& list)
{
    const auto& c = w.Chapter;
    const TIndex::TPairs& pairs = w.Index->Starts;
    const int kind = vowelPosition ? 1 : 0;
    ForCandidates(pairs.ByKind[kind], pairs.ByFits[kind], w.Structural, PairKey(w.ShapeDigit(0), w.ShapeDigit(1)),
        [&](int i) {
            const TElementPair& p = c.StartPairs[i];
            // The first element is compared as stored: a special consonant by its digit.
            if (!PassesInitialLetter(w, w.Index->StoredLetter[p.First]))
                return;
            list.push_back(i);
            LogPair(w, p);
        });
}

void EndPairList(const TPartWork& w, int s, bool vowelPosition, std::vector<int>& list)
{
    const auto& c = w.Chapter;
    const TIndex& x = *w.Index;
    const int kind = vowelPosition ? 1 : 0;
    // Without Structural, every pair of the kind is listed, with no digit, context or
    // initial-letter test.
    if (!w.Structural) {
        for (int i : x.Ends.ByKind[kind]) {
            list.push_back(i);
            LogPair(w, c.EndPairs[i]);
        }
        return;
    }
    // The pairs that fit both shape digits, then the context rows of the fit
    // level: what stood one and two places before the pair.
    const auto& byFits = x.EndSetsByFits[kind];
    const int key = PairKey(w.ShapeDigit(s), w.ShapeDigit(s + 1));
    const auto found = std::lower_bound(byFits.begin(), byFits.end(), key,
        [](const std::pair<int, TIndex::TPairSet>& entry, int k) { return entry.first < k; });
    if (found == byFits.end() || found->first != key)
        return;
    // Elements[s-2] is read, so a structural end list needs s of at least 2.
    const int before = w.Elements[s - 1];
    const int twoBefore = w.Elements[s - 2];
    std::array<const TIndex::TPairSet*, 2> rows{};
    bool none = false;
    // At a vowel position, Fit 1 filters by the consonant class before (slots from 100) and Fit 3
    // by the vowel two places back. At a consonant position, Fit 1 filters by the vowel before and
    // Fit 2 by the class two places back. A required vowel that is missing empties the list.
    if (vowelPosition) {
        if (w.Fit >= 1)
            rows[0] = &x.EndPrev1Sets[100 + LastClass(w, before)];
        if (w.Fit >= 3) {
            none = !w.IsVowelNumber(twoBefore);
            rows[1] = none ? nullptr : &x.EndPrev2Sets[twoBefore];
        }
    } else {
        if (w.Fit >= 1) {
            none = !w.IsVowelNumber(before);
            rows[0] = none ? nullptr : &x.EndPrev1Sets[before];
        }
        if (w.Fit >= 2)
            rows[1] = &x.EndPrev2Sets[100 + LastClass(w, twoBefore)];
    }
    if (none)
        return;
    const TIndex::TPairSet& fits = found->second;
    // Intersecting word by word and peeling the lowest set bit lists pairs in ascending order. For
    // example, bit 5 of word 1 gives g = 69.
    for (std::size_t word = 0; word < fits.size(); ++word) {
        std::uint64_t bits = fits[word];
        for (const auto* row : rows)
            if (row)
                bits &= (*row)[word];
        for (; bits; bits &= bits - 1) {
            const int g = static_cast<int>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
            list.push_back(g);
            LogPair(w, c.EndPairs[g]);
        }
    }
}

void ConsonantList(const TPartWork& w, int s, int column, std::vector<int>& list)
{
    const auto& c = w.Chapter;
    const TIndex& x = *w.Index;
    const int before = s >= 1 ? w.Elements[s - 1] : -1;
    const int twoBefore = s >= 2 ? w.Elements[s - 2] : -1;
    // The value 0 is never used, because this is only read when s is at least 2.
    const int lastTwoBefore = s >= 2 ? LastClass(w, twoBefore) : 0;
    const bool vowelBefore = w.IsVowelNumber(before);
    // After a multi vowel element the consonant must not repeat the class of
    // the consonant before it; that rule replaces the consonant-after-consonant test.
    const bool afterMulti =
        w.Structural && s >= 2 && w.ShapeDigit(s - 1) == '0' && vowelBefore && IsMultiVowel(w.Text(before));
    // AnyColumn selects the extra all-elements column. Otherwise the column is clamped into range.
    const TIndex::TColumn& candidates = x.ConsonantColumns[w.AnyColumn ? KivoColumns : std::clamp(column, 0, KivoColumns - 1)];
    ForCandidates(candidates.All, candidates.ByFits, w.Structural, Digit(w.ShapeDigit(s)), [&](int i) {
        const int n = 100 + i;
        if (s == 0 && !PassesInitialLetter(w, x.Letter[n]))
            return;
        const int first = x.FirstClass[n];
        // With Fit 1 or higher, a consonant after s = 0 needs a vowel just before it and that
        // vowel's flag for its first class.
        if (s >= 1 && w.Fit >= 1 && !(vowelBefore && Flag(c.ConsAfterVowel[first][before])))
            return;
        if (s >= 2) {
            // This class test applies whatever the Fit level.
            if (afterMulti) {
                if (first == lastTwoBefore)
                    return;
            } else if (w.Fit >= 2 && !Flag(c.ConsAfterCons[first][lastTwoBefore])) {
                return;
            }
        }
        list.push_back(i);
        LogElement(w, n);
    });
}

void VowelList(const TPartWork& w, int s, int column, std::vector<int>& list)
{
    const auto& c = w.Chapter;
    const TIndex& x = *w.Index;
    const int before = s >= 1 ? w.Elements[s - 1] : -1;
    const int twoBefore = s >= 2 ? w.Elements[s - 2] : -1;
    const int lastBefore = LastClass(w, before);
    const TIndex::TColumn& candidates = x.VowelColumns[w.AnyColumn ? KivoColumns : std::clamp(column, 0, KivoColumns - 1)];
    ForCandidates(candidates.All, candidates.ByFits, w.Structural, Digit(w.ShapeDigit(s)), [&](int i) {
        if (s == 0 && !PassesInitialLetter(w, x.StoredLetter[i]))
            return;
        // Indexed by the class of the previous element's last character, which is the last class
        // when there is no element.
        if (s >= 1 && w.Fit >= 1 && !Flag(c.VowelAfterCons[i][lastBefore]))
            return;
        // Fit 3 requires a vowel two places back and its flag.
        if (s >= 2 && w.Fit >= 3 && !(w.IsVowelNumber(twoBefore) && Flag(c.VowelAfterVowel[i][twoBefore])))
            return;
        list.push_back(i);
        LogElement(w, i);
    });
}

long long ElementWeight(const TPartWork& w, int number, int column)
{
    const auto& row = w.IsVowelNumber(number) ? w.Chapter.VowelPositions[number]
                                              : w.Chapter.ConsonantPositions[number - 100];
    if (!w.AnyColumn)
        return row[column];
    // With AnyColumn, counts are summed over every column and negatives count as 0. For example,
    // {2, -1, 3} gives 5.
    long long sum = 0;
    for (int count : row)
        sum += std::max(count, 0);
    return sum;
}

} // namespace Generator
