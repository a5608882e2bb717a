// GeneratePart: one part of a name, element by element, from the model.
#include <algorithm>
#include <array>
#include <cstdint>

#include "GeneratorWork.h"
#include "Random.h"

namespace {

using Generator::TPartWork;
using Generator::WriteLog;

// Relaxation steps of a part that keeps failing, in the order they are taken.
// The first six follow the caller's options; the last two are taken only
// once those are spent and the part still cannot be built, so that every
// part ends: the initial letter is dropped when position 0 keeps failing,
// and then the position counts stop holding candidates back.
enum TRelax { FitAbove2, FitAbove1, FitAbove0, KeepStructural, KeepPrefixes, KeepSuffixes, KeepLetter, KeepColumns,
              RelaxSteps };

constexpr const char* RelaxLines[RelaxSteps] = {
    "Changed \"Fit lvl\" to 2.\r\n\r\n",
    "Changed \"Fit lvl\" to 1.\r\n\r\n",
    "Changed \"Fit lvl\" to 0.\r\n\r\n",
    "Dropped \"Structural\".\r\n\r\n",
    "Dropped \"Prefix\".\r\n\r\n",
    "Dropped \"Suffix\".\r\n\r\n",
    "Dropped \"Initial letter\".\r\n\r\n",
    "Dropped \"Position counts\".\r\n\r\n",
};

// Program-wide, like the relaxation state of the part in progress.
std::array<bool, RelaxSteps> RelaxFlags{};
// Position at which the last call of the part failed.
int FailedPosition = -1;

constexpr int OptionSteps = KeepSuffixes + 1;
// The position counts are dropped only after this many failures in a row:
// failures at later positions may pass with another split point.
constexpr int ColumnDropFailures = 50;

void SetRelaxFlags(const GenerationOptions& o)
{
    RelaxFlags = {o.FitLevel == 3, o.FitLevel >= 2, o.FitLevel >= 1, o.Structural, o.Prefixes, o.Suffixes,
                  o.InitialLetter != '*', true};
}

void Relax(int step, std::FILE* log)
{
    RelaxFlags[step] = false;
    WriteLog(log, RelaxLines[step]);
}

// One step per fifth failure: the options first, then the two last resorts.
void RelaxOneStep(int failures, std::FILE* log)
{
    for (int step = 0; step < OptionSteps; ++step) {
        if (RelaxFlags[step]) {
            Relax(step, log);
            return;
        }
    }
    if (RelaxFlags[KeepLetter] && FailedPosition == 0)
        Relax(KeepLetter, log);
    else if (RelaxFlags[KeepColumns] && failures >= ColumnDropFailures)
        Relax(KeepColumns, log);
}

std::string Decimal(long long value) { return std::to_string(value); }

// Does a structure code admit the initial letter? An odd code begins with a
// vowel element, an even one with a consonant element; the letter is looked
// up in the upper-cased tables, where the consonant form u is left out (U is
// always a vowel) and Y goes as the chapter's Y mode says.
bool CodeAdmits(int code, char letter, int yMode)
{
    // Which upper-cased letters begin a vowel (bit 0) or a consonant (bit 1)
    // element: asked for every code of every part, so looked up once.
    static const std::array<std::uint8_t, 256> begins = [] {
        std::array<std::uint8_t, 256> t{};
        for (char v : Vowels)
            t[static_cast<unsigned char>(Cp1252Upper(v))] |= 1;
        for (char c : Consonants)
            if (c != 'u')
                t[static_cast<unsigned char>(Cp1252Upper(c))] |= 2;
        return t;
    }();
    const std::uint8_t kinds = begins[static_cast<unsigned char>(letter)];
    if (code % 2 == 1)
        return !(letter == 'Y' && yMode == 1) && (kinds & 1);
    return !(letter == 'Y' && yMode == 0) && (kinds & 2);
}

} // namespace

namespace Generator {

void WriteLog(std::FILE* log, std::string_view text)
{
    if (log && !text.empty())
        std::fwrite(text.data(), 1, text.size(), log);
}

int ClassOf(char c)
{
    static const std::array<int, 256> classes = [] {
        std::array<int, 256> t{};
        t.fill(KivoClasses - 1);
        for (int i = 0; i < static_cast<int>(Consonants.size()); ++i)
            t[static_cast<unsigned char>(Consonants[i])] = i;
        return t;
    }();
    return classes[static_cast<unsigned char>(c)];
}

std::string ExpandSpecials(const TKivoChapter& chapter, std::string_view text)
{
    std::string out(text);
    const int specials = std::clamp(chapter.SpecialCount, 0, KivoMaxSpecials);
    for (int j = 0; j < specials; ++j) {
        const char digit = static_cast<char>('0' + j);
        if (out.find(digit) == std::string::npos)
            continue;
        std::string next;
        for (char c : out) {
            if (c == digit)
                next += chapter.SpecialConsonants[j];
            else
                next += c;
            if (next.size() >= MaxExpandedLength)
                break;
        }
        if (next.size() > MaxExpandedLength)
            next.resize(MaxExpandedLength);
        out = std::move(next);
    }
    return out;
}

bool IsMultiVowel(std::string_view text)
{
    return text.size() == 3 && ClassOf(text[1]) < KivoClasses - 1;
}

} // namespace Generator

namespace {

// A new part's structure code and shape.
void StartPart(TKivoChapter& c, TPartWork& w, const GenerationOptions& o)
{
    std::array<long long, KivoCodes> admitted{};
    bool any = false;
    for (int code = 0; code < KivoCodes; ++code) {
        const int weight = c.SlotWeights[code];
        const bool letterFits = weight > 0 && (!RelaxFlags[KeepLetter] || CodeAdmits(code, o.InitialLetter, c.YMode));
        admitted[code] = letterFits ? weight : 0;
        any = any || admitted[code] > 0;
    }
    // No code of the slot can begin with the letter: the part goes without it.
    if (!any && RelaxFlags[KeepLetter]) {
        Relax(KeepLetter, w.Log);
        std::copy(c.SlotWeights.begin(), c.SlotWeights.end(), admitted.begin());
    }
    // One pick among the admitted codes: the same odds as drawing again until one admits.
    c.PartStructure = Random::WeightedPick(KivoCodes, [&](int code) { return admitted[code]; });

    const int code = c.PartStructure;
    const int shapes = std::clamp(c.ShapeCount[code], 0, static_cast<int>(std::min(c.Shapes[code].size(), c.ShapeFreq[code].size())));
    c.PartShape = -1;
    if (o.Structural) {
        if (o.Statistical) {
            const auto r = Random::Below(static_cast<std::uint64_t>(std::max(c.StructureFreq[code], 0)));
            std::uint64_t sum = 0;
            for (int k = 0; k < shapes; ++k) {
                sum += static_cast<std::uint64_t>(std::max(c.ShapeFreq[code][k], 0));
                if (sum > r) {
                    c.PartShape = k;
                    break;
                }
            }
            if (c.PartShape < 0 && shapes > 0)
                c.PartShape = shapes - 1;
        } else {
            c.PartShape = shapes > 0 ? static_cast<int>(Random::Below(static_cast<std::uint64_t>(shapes))) : -1;
        }
    }

    if (w.Log) {
        std::string line = "\r\nStructure:\t" + Decimal(code);
        if (o.Structural) {
            const std::string shape = c.PartShape >= 0 ? c.Shapes[code][c.PartShape] : std::string();
            line += " (" + Decimal(c.PartShape) + " = " + shape + ")";
        }
        WriteLog(w.Log, line + "\r\n\r\n");
    }
}

// The working lists of the generator, kept between calls so that a call
// allocates nothing once they have grown.
std::vector<int> Candidates;
std::vector<long long> Weights;

// One draw, uniform or weighted over the list in order.
template <typename WeightOf>
int Choose(const TPartWork& w, const std::vector<int>& list, WeightOf weightOf)
{
    const int n = static_cast<int>(list.size());
    if (!w.Statistical)
        return list[static_cast<std::size_t>(Random::Below(static_cast<std::uint64_t>(n)))];
    Weights.resize(list.size());
    for (int k = 0; k < n; ++k)
        Weights[k] = weightOf(list[k]);
    return list[Random::WeightedPick(n, [&](int k) { return Weights[k]; })];
}

void LogChosenPair(const TPartWork& w, const TElementPair& p)
{
    if (w.Log)
        WriteLog(w.Log, ": " + w.Text(p.First) + "." + w.Text(p.Second) + " ");
}

// Fills every position; false when a list stays empty.
bool FillPositions(const TKivoChapter& c, TPartWork& w)
{
    std::vector<int>& list = Candidates;
    if (w.Structure < 6)
        w.Prefixes = false;
    if (w.Structure < 4)
        w.Suffixes = false;
    for (int s = 0; s < w.Count; ++s) {
        const bool vowel = (s + w.Structure) % 2 == 1;
        const int column = Generator::ColumnOf(c, w.Count, w.Split, s);
        list.clear();
        if (w.Prefixes && s == 0) {
            Generator::StartPairList(w, vowel, list);
            if (list.empty()) {
                WriteLog(w.Log, "!PRE/NOOPT\r\n\r\n");
                FailedPosition = s;
                return false;
            }
            const TElementPair& p = c.StartPairs[Choose(w, list, [&](int i) { return c.StartPairFreq[i]; })];
            w.Elements[0] = p.First;
            w.Elements[1] = p.Second;
            LogChosenPair(w, p);
            s = 1;
        } else if (w.Suffixes && s == w.Count - 2) {
            Generator::EndPairList(w, s, vowel, list);
            if (list.empty()) {
                WriteLog(w.Log, "!SUF/NOOPT\r\n\r\n");
                FailedPosition = s;
                return false;
            }
            const TElementPair& p = c.EndPairs[Choose(w, list, [&](int i) { return c.EndPairFreq[i]; })];
            w.Elements[s] = p.First;
            w.Elements[s + 1] = p.Second;
            LogChosenPair(w, p);
            s = w.Count - 1;
        } else {
            if (vowel)
                Generator::VowelList(w, s, column, list);
            else
                Generator::ConsonantList(w, s, column, list);
            if (list.empty()) {
                WriteLog(w.Log, "!NOOPT\r\n\r\n");
                FailedPosition = s;
                return false;
            }
            const int base = vowel ? 0 : 100;
            const int chosen = base + Choose(w, list, [&](int i) { return Generator::ElementWeight(w, base + i, column); });
            w.Elements[s] = chosen;
            if (w.Log)
                WriteLog(w.Log, ": " + w.Text(chosen));
        }
        WriteLog(w.Log, "\r\n");
    }
    return true;
}

} // namespace

namespace Generator {

// Up to the split point columns count from the start of the part,
// after it as if the part ended where a word of MaxElements elements ends.
int ColumnOf(const TKivoChapter& c, int count, int split, int s)
{
    int column;
    if (s == 0)
        column = 0;
    else if (s == count - 1)
        column = c.MaxElements - 1;
    else if (c.Shuffle)
        column = 1;
    else {
        const int a = s <= split ? s : c.MaxElements - count + s;
        column = s % 2 == 0 ? a / 2 : (a + 1) / 2;
    }
    return std::clamp(column, 0, KivoColumns - 1);
}

// Element texts joined, specials written out, every soft consonant
// as its upper-case letter and "H", then upper case throughout.
std::string Assemble(const TPartWork& w)
{
    const TKivoChapter& c = w.Chapter;
    std::string joined;
    for (int s = 0; s < w.Count; ++s)
        joined += w.Text(w.Elements[s]);
    const std::string expanded = Generator::ExpandSpecials(c, joined);
    // The soft consonants are Consonants 20 to 44: b to z, and ç ð ñ þ š.
    static const std::string soft = Consonants.substr(20, 25);
    std::string part;
    part.reserve(expanded.size() + 8);
    for (char ch : expanded) {
        if (soft.find(ch) != std::string::npos) {
            part += Cp1252Upper(ch);
            part += 'H';
        } else {
            part += Cp1252Upper(ch);
        }
    }
    return part;
}

} // namespace Generator

std::string TKivoChapter::GeneratePart(GenerationOptions options)
{
    if (!RandomSeeded) {
        Random::SeedFromClock();
        RandomSeeded = true;
    }
    TPartWork w(*this);
    w.Log = options.WriteLog ? LogFile : nullptr;

    if (NewPart)
        PartFailures = 0;
    else
        ++PartFailures;
    if (PartFailures == 0) {
        SetRelaxFlags(options);
        FailedPosition = -1;
    } else if (PartFailures % 5 == 0) {
        RelaxOneStep(PartFailures, w.Log);
    }

    if (NewPart) {
        NewPart = false;
        StartPart(*this, w, options);
    }

    w.Fit = options.FitLevel;
    if (!RelaxFlags[FitAbove2]) w.Fit = 2;
    if (!RelaxFlags[FitAbove1]) w.Fit = 1;
    if (!RelaxFlags[FitAbove0]) w.Fit = 0;
    w.Fit = std::clamp(w.Fit, 0, 3);
    w.Structural = options.Structural && RelaxFlags[KeepStructural];
    w.Prefixes = options.Prefixes && RelaxFlags[KeepPrefixes];
    w.Suffixes = options.Suffixes && RelaxFlags[KeepSuffixes];
    w.Statistical = options.Statistical;
    w.InitialLetter = RelaxFlags[KeepLetter] ? options.InitialLetter : '*';
    w.AnyColumn = !RelaxFlags[KeepColumns];

    w.Structure = std::clamp(PartStructure, 0, KivoCodes - 1);
    if (w.Structural && PartShape >= 0 && PartShape < static_cast<int>(Shapes[w.Structure].size()))
        w.Shape = Shapes[w.Structure][PartShape];

    // Element count and split point (drawn on every call).
    w.Count = w.Structure / 2 + 2;
    w.Split = 1 + static_cast<int>(Random::Below(static_cast<std::uint64_t>(w.Count - 2)));

    if (!FillPositions(*this, w))
        return "";

    std::string part = Generator::Assemble(w);
    if (w.Log)
        WriteLog(w.Log, "\r\n-> " + part + " -> " + part);
    NewPart = true;
    return part;
}
