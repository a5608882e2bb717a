// The compiled chapter: the byte image of a model, its writer and its reader.
// Layout and the wide version 2 are described in COMPILED_FORMAT.md.
#include "KivoChapter.h"
#include "ChapterText.h"
#include "RegularFile.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char* const CompiledHeader = "Kivo 3.0";

// Fields narrower than the values they may hold are written wide (4 bytes,
// pair numbers 2 bytes) under version 2.
class TImageWriter {
public:
    TImageWriter(TByteImage& out, bool wide) : Out(out), Wide(wide) {}
    void Byte(long long v) { Out.push_back(static_cast<std::uint8_t>(v & 0xFF)); }
    void Count(long long v)
    {
        if (Wide) {
            Byte(v >> 24);
            Byte(v >> 16);
        }
        Byte(v >> 8);
        Byte(v);
    }
    // A field that is one byte in version 1 and a count in version 2.
    void SmallCount(long long v) { Wide ? Count(v) : Byte(v); }
    void PairNumber(long long v)
    {
        if (Wide)
            Byte(v >> 8);
        Byte(v);
    }
    void Str(const std::string& s)
    {
        Out.insert(Out.end(), s.begin(), s.end());
        Out.push_back(0);
    }
    // Flag j of a byte is its bit j; any non-zero flag counts as set. The
    // tables run to thousands of flags, so a byte is built without branches.
    void Bits(const std::uint8_t* flags, int n)
    {
        for (int i = 0; i < n; i += 8) {
            std::array<std::uint8_t, 8> group{};
            std::memcpy(group.data(), flags + i, static_cast<std::size_t>(std::min(8, n - i)));
            unsigned b = 0;
            for (int j = 0; j < 8; ++j)
                b |= ((group[j] + 255u) >> 8) << j;  // 1 for any non-zero flag
            Out.push_back(static_cast<std::uint8_t>(b));
        }
    }
    void Pair(const TElementPair& p)
    {
        if (p.First < 100) {
            PairNumber(p.First);
            PairNumber(p.Second - 100);
            Byte('V');
        } else {
            PairNumber(p.First - 100);
            PairNumber(p.Second);
            Byte('C');
        }
    }

private:
    TByteImage& Out;
    bool Wide;
};

bool FitsByte(long long v) { return v >= 0 && v <= 255; }
bool FitsU16(long long v) { return v >= 0 && v <= 65535; }

} // namespace

// One more than the highest structure code in use; 1 when none is.
static int UsedCodes(const std::array<int, KivoCodes>& freq)
{
    int s = 1;
    for (int code = 0; code < KivoCodes; ++code)
        if (freq[code] != 0)
            s = code + 1;
    return s;
}

// True when every value fits the narrow fields of version 1.
static bool FitsVersion1(const TKivoChapter& c)
{
    bool fits = FitsByte(c.TemplateCount) && FitsByte(c.FitLevel) && FitsByte(c.ValLevel)
        && FitsU16(c.NameCount) && FitsU16(c.ConsonantCount) && FitsU16(c.StartPairCount)
        && FitsU16(c.EndPairCount);
    for (int t = 0; fits && t < c.TemplateCount; ++t)
        fits = FitsByte(c.TemplateWeights[t]);
    auto pairFits = [](const TElementPair& p) {
        return p.First < 100 ? FitsByte(p.First) && FitsByte(p.Second - 100)
                             : FitsByte(p.First - 100) && FitsByte(p.Second);
    };
    for (int i = 0; fits && i < c.StartPairCount; ++i)
        fits = pairFits(c.StartPairs[i]) && FitsU16(c.StartPairFreq[i]);
    for (int i = 0; fits && i < c.EndPairCount; ++i)
        fits = pairFits(c.EndPairs[i]) && FitsU16(c.EndPairFreq[i]);
    for (int code = 0; fits && code < KivoCodes; ++code) {
        fits = FitsU16(c.StructureFreq[code]) && FitsU16(c.ShapeCount[code]);
        for (int i = 0; fits && i < c.ShapeCount[code]; ++i)
            fits = FitsU16(c.ShapeFreq[code][i]);
    }
    for (int v = 0; fits && v < c.VowelCount; ++v)
        for (int col = 0; fits && col < c.MaxElements; ++col)
            fits = FitsU16(c.VowelPositions[v][col]);
    for (int e = 0; fits && e < c.ConsonantCount; ++e)
        for (int col = 0; fits && col < c.MaxElements; ++col)
            fits = FitsU16(c.ConsonantPositions[e][col]);
    return fits;
}

TByteImage TKivoChapter::BuildCompiledImage(std::uint8_t checksum) const
{
    const bool wide = !FitsVersion1(*this);
    TByteImage image;
    TImageWriter w(image, wide);
    const int g = VowelCount, f = ConsonantCount, h = MaxElements;

    w.Byte(0);
    w.Byte(checksum);
    w.Byte(wide ? 2 : 1);
    w.Str(CompiledHeader);
    for (const std::string* text : {&Title, &Line1, &Line2, &Author, &Topic})
        w.Str(*text);
    w.Byte((StructGen ? 1 : 0) | (StatGen ? 2 : 0) | (Shuffle ? 4 : 0) | (Prefix ? 8 : 0)
        | (Suffix ? 16 : 0) | (Scrambled ? 128 : 0));
    for (int v : {FitLevel, ValLevel, PunctFlags, int(YMode), int(UMode)})
        w.Byte(v);
    w.Str(InitialLetters);
    w.Count(NameCount);
    w.Byte(h);
    w.SmallCount(TemplateCount);
    for (int t = 0; t < TemplateCount; ++t) {
        w.Str(Templates[t]);
        w.SmallCount(TemplateWeights[t]);
    }
    w.Byte(g);
    for (int v = 0; v < g; ++v)
        w.Str(VowelElements[v]);
    for (int v = 0; v < g; ++v)
        for (int col = 0; col < h; ++col)
            w.Count(VowelPositions[v][col]);
    w.Count(f);
    for (int e = 0; e < f; ++e)
        w.Str(ConsonantElements[e]);
    for (int e = 0; e < f; ++e)
        for (int col = 0; col < h; ++col)
            w.Count(ConsonantPositions[e][col]);
    w.Byte(SpecialCount);
    for (int j = 0; j < SpecialCount; ++j)
        w.Str(SpecialConsonants[j]);
    w.Count(StartPairCount);
    for (int i = 0; i < StartPairCount; ++i)
        w.Pair(StartPairs[i]);
    for (int i = 0; i < StartPairCount; ++i)
        w.Count(StartPairFreq[i]);
    w.Count(EndPairCount);
    for (int i = 0; i < EndPairCount; ++i)
        w.Pair(EndPairs[i]);
    for (int i = 0; i < EndPairCount; ++i)
        w.Count(EndPairFreq[i]);

    const int s = UsedCodes(StructureFreq);
    w.Byte(s);
    for (int code = 0; code < s; ++code)
        w.Count(StructureFreq[code]);
    for (int code = 0; code < s; ++code)
        w.Count(ShapeCount[code]);
    for (int code = 0; code < s; ++code)
        for (int i = 0; i < ShapeCount[code]; ++i)
            w.Count(ShapeFreq[code][i]);
    for (int code = 0; code < s; ++code)
        for (int i = 0; i < ShapeCount[code]; ++i)
            w.Str(Shapes[code][i]);

    for (int v = 0; v < g; ++v)
        w.Bits(VowelAfterCons[v].data(), KivoClasses);
    for (int c = 0; c < KivoClasses; ++c)
        w.Bits(ConsAfterVowel[c].data(), g);
    for (int c = 0; c < KivoClasses; ++c)
        w.Bits(ConsAfterCons[c].data(), KivoClasses);
    for (int v = 0; v < g; ++v)
        w.Bits(VowelAfterVowel[v].data(), g);
    for (const auto* rows : {&EndPrev1, &EndPrev2}) {
        for (int i = 0; i < EndPairCount; ++i) {
            w.Bits((*rows)[i].data(), g);
            w.Bits((*rows)[i].data() + 100, KivoClasses);
        }
    }
    for (int i = 0; i < 127; ++i)
        w.Byte(MinDist[i]);
    for (int i = 0; i < 127; ++i)
        w.Byte(MaxFreq[i]);
    for (const char* p = "#END"; *p; ++p)
        AppendChar(image, *p);
    return image;
}

void TKivoChapter::WriteCompiled(const std::string& path, std::uint8_t checksum) const
{
    // Nothing but a regular file is replaced: a named pipe would wait for a reader.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(CreateRegularFile(path), std::fclose);
    if (!file)
        return;
    const TByteImage image = BuildCompiledImage(checksum);
    // One write of the whole image, with no stream buffer in between.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    std::fwrite(image.data(), 1, image.size(), file.get());
}

std::uintmax_t MaxCompiledImageSize(std::uintmax_t length)
{
    // Every field at its widest (version 2), with the limits of the compile: texts of
    // 64 and 16 bytes, at most 128 initial letters, 31 elements to a word, 99 vowel and
    // 1023 consonant elements of up to 207 letters, 10 special consonants in a tag of
    // 128 bytes, templates listed within the 2048-byte header (a template of t letters
    // takes t + 2 bytes there and t + 5 in the image).
    constexpr std::uintmax_t vowels = 99, consonants = 1023, columns = KivoColumns - 1, element = 207 + 1;
    constexpr std::uintmax_t vowelBits = (vowels + 7) / 8, classBits = KivoClasses / 8;
    constexpr std::uintmax_t fixed = 3 + 9       // lead byte, checksum, version, header text
        + 4 * (64 + 1) + (16 + 1)                // Title, Line1, Line2, Author, Topic
        + 6 + (128 + 1) + 4 + 1 + 4              // flags and levels, InitialLetters, NameCount, H, n
        + 2 * KivoHeaderSize + 6                 // listed templates, or "*"
        + 1 + vowels * (element + columns * 4)   // vowel elements and their positions
        + 4 + consonants * (element + columns * 4)
        + 1 + 128 + KivoMaxSpecials              // special consonants
        + 4 + 4 + 1 + 2 * KivoCodes * 4          // pair counts, S, structure and shape counts
        + vowels * (classBits + vowelBits) + KivoClasses * (vowelBits + classBits) // adjacency
        + 2 * 127 + 4;                           // repeat distances, shares, trailer
    // Each sample word adds at most a start pair (9 bytes), an end pair with its two
    // context rows (9 + 2 * 21) and a shape (5 + one byte per element); each name a
    // learned template (its structure text, no longer than the name, + 5). A name of
    // c letters takes c + 2 bytes of the chapter file and holds at most (c + 1) / 3
    // words of two letters or more: fewer than 24 bytes of image per byte of file.
    constexpr std::uintmax_t perByte = 32;
    return fixed + perByte * length;
}
