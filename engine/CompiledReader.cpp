// LoadCompiled: the model, texts and options from a compiled chapter's image.
// The image is checked as it is read: a truncated or damaged one (counts past
// the tables or the image, pairs of unknown elements, no usable template) is
// refused, and the loader then compiles the chapter.
#include "KivoChapter.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace {

class TImageReader {
public:
    TImageReader(const TByteImage& in, std::size_t pos, bool wide) : In(in), Pos(pos), Wide(wide) {}
    bool Ok() const { return Good; }

    long long Byte()
    {
        if (Pos >= In.size()) {
            Good = false;
            return 0;
        }
        return In[Pos++];
    }
    long long Count()
    {
        long long v = 0;
        for (int i = 0; i < (Wide ? 4 : 2); ++i)
            v = v * 256 + Byte();
        return v;
    }
    long long SmallCount() { return Wide ? Count() : Byte(); }
    long long PairNumber()
    {
        // Two reads in one expression would be unsequenced: read the high byte first.
        const long long high = Wide ? Byte() : 0;
        return high * 256 + Byte();
    }
    std::string Str()
    {
        const auto end = std::find(In.begin() + static_cast<long>(std::min(Pos, In.size())), In.end(), 0);
        if (end == In.end()) {
            Good = false;
            Pos = In.size();
            return {};
        }
        std::string s(In.begin() + static_cast<long>(Pos), end);
        Pos = static_cast<std::size_t>(end - In.begin()) + 1;
        return s;
    }
    void Bits(std::uint8_t* flags, int n)
    {
        // Flag j of a byte is its bit j: one table row per byte value.
        static const auto expand = [] {
            std::array<std::array<std::uint8_t, 8>, 256> t{};
            for (int b = 0; b < 256; ++b)
                for (int j = 0; j < 8; ++j)
                    t[b][j] = static_cast<std::uint8_t>((b >> j) & 1);
            return t;
        }();
        for (int i = 0; i < n; i += 8)
            std::memcpy(flags + i, expand[static_cast<std::size_t>(Byte())].data(), std::min(8, n - i));
    }
    // A count that must lie in [low, high]; anything else marks the image bad.
    int Bounded(long long v, long long low, long long high)
    {
        if (v < low || v > high)
            Good = false;
        return Good ? static_cast<int>(v) : 0;
    }
    bool AtTrailer() const
    {
        return In.size() - std::min(Pos, In.size()) == 4 && std::equal(In.end() - 4, In.end(), "#END");
    }
    std::size_t Left() const { return In.size() - std::min(Pos, In.size()); }

private:
    const TByteImage& In;
    std::size_t Pos;
    bool Wide;
    bool Good = true;
};

bool AllIn(const std::string& text, const std::string& table)
{
    return std::all_of(text.begin(), text.end(), [&](char c) { return table.find(c) != std::string::npos; });
}

// A pair table: the count, the pairs, their counts. Each pair joins one vowel
// element and one consonant element that exist.
bool ReadPairs(TImageReader& r, const TKivoChapter& c, std::vector<TElementPair>& pairs,
    std::vector<int>& freq, int& count)
{
    count = r.Bounded(r.Count(), 1, static_cast<long long>(r.Left() / 3));
    pairs.assign(count, {});
    freq.assign(count, 0);
    auto vowel = [&](long long v) { return v >= 0 && v < c.VowelCount; };
    auto consonant = [&](long long v) { return v >= 100 && v < 100 + c.ConsonantCount; };
    for (TElementPair& p : pairs) {
        const long long x = r.PairNumber(), y = r.PairNumber(), kind = r.Byte();
        if (kind == 'V')
            p = {static_cast<int>(x), static_cast<int>(y + 100)};
        else
            p = {static_cast<int>(x + 100), static_cast<int>(y)};
        const bool sound = kind == 'V' ? vowel(p.First) && consonant(p.Second)
                                       : kind == 'C' && consonant(p.First) && vowel(p.Second);
        if (!sound)
            return false;
    }
    for (int& n : freq)
        n = r.Bounded(r.Count(), 1, INT_MAX);
    return r.Ok();
}

// Structure counts and shapes: every shape has one digit per element of its
// code, and the shapes of a code add up to its count.
bool ReadShapes(TImageReader& r, TKivoChapter& c)
{
    const int s = r.Bounded(r.Byte(), 1, KivoCodes);
    long long words = 0;
    for (int code = 0; code < s; ++code) {
        c.StructureFreq[code] = r.Bounded(r.Count(), 0, INT_MAX);
        words += c.StructureFreq[code];
        if (c.StructureFreq[code] > 0 && code / 2 + 2 > c.MaxElements)
            return false;
    }
    for (int code = 0; code < s; ++code)
        c.ShapeCount[code] = r.Bounded(r.Count(), 0, static_cast<long long>(r.Left() / 2));
    if (!r.Ok() || words == 0 || words > INT_MAX)
        return false;
    for (int code = 0; code < s; ++code) {
        c.ShapeFreq[code].assign(c.ShapeCount[code], 0);
        long long sum = 0;
        for (int& n : c.ShapeFreq[code])
            sum += n = r.Bounded(r.Count(), 1, INT_MAX);
        if (r.Ok() && sum != c.StructureFreq[code])
            return false;
    }
    for (int code = 0; code < s; ++code) {
        c.Shapes[code].assign(c.ShapeCount[code], std::string());
        for (std::string& shape : c.Shapes[code]) {
            shape = r.Str();
            if (r.Ok() && static_cast<int>(shape.size()) != code / 2 + 2)
                return false;
        }
    }
    return r.Ok();
}

} // namespace

bool TKivoChapter::LoadCompiled(const TByteImage& image)
{
    if (image.size() < 3)
        return false;
    const auto headerEnd = std::find(image.begin() + 2, image.end(), 0);
    TImageReader r(image, static_cast<std::size_t>(headerEnd - image.begin()) + 1, image[2] == 2);
    // Texts and the scrambled flag are kept apart until the image proves sound:
    // a refused image must not change what the chapter file's tags gave.
    std::string texts[5];
    for (std::string& text : texts)
        text = r.Str();
    const long long flags = r.Byte();
    StructGen = flags & 1;
    StatGen = flags & 2;
    Shuffle = flags & 4;
    Prefix = flags & 8;
    Suffix = flags & 16;
    FitLevel = static_cast<int>(r.Byte());
    ValLevel = static_cast<int>(r.Byte());
    PunctFlags = static_cast<int>(r.Byte());
    YMode = static_cast<std::uint8_t>(r.Byte());
    UMode = static_cast<std::uint8_t>(r.Byte());
    InitialLetters = r.Str();
    NameCount = r.Bounded(r.Count(), 1, INT_MAX / 4);
    const int h = MaxElements = r.Bounded(r.Byte(), 2, KivoColumns - 1);
    const long long three = 3LL * NameCount;
    int capacity = three > 256 ? static_cast<int>(three) : 256;
    SizeModel(capacity);
    ClearFixedTables();

    // Every template needs a text and a weight of at least 1; the total stays
    // inside 31 bits so a weighted draw always finds one.
    TemplateCount = r.Bounded(r.SmallCount(), 1, static_cast<long long>(r.Left()));
    if (static_cast<int>(Templates.size()) < TemplateCount) {
        Templates.resize(TemplateCount);
        TemplateWeights.resize(TemplateCount, 0);
    }
    long long total = 0;
    for (int t = 0; t < TemplateCount && r.Ok(); ++t) {
        Templates[t] = r.Str();
        TemplateWeights[t] = r.Bounded(r.SmallCount(), 1, INT_MAX);
        total += TemplateWeights[t];
        if (Templates[t].empty() || total > INT_MAX)
            return false;
    }

    // Elements: vowel elements start and end with a vowel, consonant elements
    // are consonants only, special consonants likewise.
    const int g = VowelCount = r.Bounded(r.Byte(), 1, 99);
    for (int v = 0; v < g && r.Ok(); ++v) {
        VowelElements[v] = r.Str();
        const std::string& e = VowelElements[v];
        if (e.empty() || !IsVowel(e.front()) || !IsVowel(e.back()) || !AllIn(e, Letters))
            return false;
    }
    for (int v = 0; v < g && r.Ok(); ++v)
        for (int col = 0; col < h; ++col)
            VowelPositions[v][col] = r.Bounded(r.Count(), 0, INT_MAX);
    const int f = ConsonantCount = r.Bounded(r.Count(), 1, 1023);
    for (int e = 0; e < f && r.Ok(); ++e) {
        ConsonantElements[e] = r.Str();
        if (ConsonantElements[e].empty() || !AllIn(ConsonantElements[e], Consonants))
            return false;
    }
    for (int e = 0; e < f && r.Ok(); ++e)
        for (int col = 0; col < h; ++col)
            ConsonantPositions[e][col] = r.Bounded(r.Count(), 0, INT_MAX);
    SpecialCount = r.Bounded(r.Byte(), 0, KivoMaxSpecials);
    for (int j = 0; j < SpecialCount && r.Ok(); ++j) {
        SpecialConsonants[j] = r.Str();
        if (SpecialConsonants[j].empty() || !AllIn(SpecialConsonants[j], Consonants))
            return false;
    }
    if (!r.Ok() || !ReadPairs(r, *this, StartPairs, StartPairFreq, StartPairCount)
        || !ReadPairs(r, *this, EndPairs, EndPairFreq, EndPairCount) || !ReadShapes(r, *this))
        return false;

    for (int v = 0; v < g; ++v)
        r.Bits(VowelAfterCons[v].data(), KivoClasses);
    for (int c = 0; c < KivoClasses; ++c)
        r.Bits(ConsAfterVowel[c].data(), g);
    for (int c = 0; c < KivoClasses; ++c)
        r.Bits(ConsAfterCons[c].data(), KivoClasses);
    for (int v = 0; v < g; ++v)
        r.Bits(VowelAfterVowel[v].data(), g);
    for (auto* rows : {&EndPrev1, &EndPrev2}) {
        rows->assign(EndPairCount, {});
        for (auto& row : *rows) {
            r.Bits(row.data(), g);
            r.Bits(row.data() + 100, KivoClasses);
        }
    }
    for (int i = 0; i < 127; ++i)
        MinDist[i] = static_cast<int>(r.Byte());
    for (int i = 0; i < 127; ++i)
        MaxFreq[i] = static_cast<int>(r.Byte());
    if (!r.Ok() || !r.AtTrailer())
        return false;

    FitCapacityToModel();
    Title = texts[0];
    Line1 = texts[1];
    Line2 = texts[2];
    Author = texts[3];
    Topic = texts[4];
    Scrambled = flags & 128;
    SetGauge(16);
    return true;
}
