// ComposeName and GetHistoryName: one finished name from a template, the
// history ring and the generation log "!kvo_log.txt".
#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "GeneratorWork.h"
#include "Random.h"
#include "RegularFile.h"

namespace {

using Generator::WriteLog;

constexpr const char* LogName = "!kvo_log.txt";

// Bounds that keep a call finite where the model cannot give what a slot
// asks for. GeneratePart ends every part within a few dozen calls on any
// model with elements of both kinds, so these are reached only by models
// that can build nothing, or only bad words, or parts that keep failing at a
// validation level that cannot be lowered (or only very slowly: a caller may
// pass any level). A level L allows 5 tries per level above 0 and 5 more at
// level 0, so the limits of rejections and walks grow with L (from the
// chapters' levels 0 to 9 on they stay as they were), and the budget of
// GeneratePart calls ends even a call with an immense level.
constexpr int EmptyPartLimit = 200;      // empty results in a row: the slot is dropped
constexpr int FloorRejectLimit = 50;     // rejections of a call at level 0 or below: parts stay
// GeneratePart calls after which a call retries nothing more: the walk in
// progress ends with the parts it gets and no history conflict is retried.
constexpr int CallBudget = 20000;

// Rejections of a call at any level: likewise. 120 up to level 9.
int CallRejectLimit(int level)
{
    return std::max(120, 5 * std::clamp(level, 0, CallBudget) + FloorRejectLimit + 25);
}

// Walks of the template: a history conflict stays. 60 up to level 9.
int WalkLimit(int level)
{
    return std::max(60, 5 * (std::clamp(level, 0, CallBudget) + 1) + 10);
}

struct TWalk {
    GenerationOptions Options;
    int Tries = 0;
    int Level = 0;
    std::FILE* Log = nullptr;
    int FloorRejects = 0;
    int Rejects = 0;
    int Calls = 0;
    bool Spent() const { return Calls > CallBudget; }
    int Slots = 0;   // slots of the last walk
    int Parts = 0;   // and the parts it got for them
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A run of digits from i on, as a structure code: 63 for anything larger.
// The whole run is one number.
int ReadCode(const std::string& t, std::size_t& i)
{
    int value = 0;
    while (i < t.size() && IsDigit(t[i])) {
        value = std::min(value * 10 + (t[i] - '0'), 64);
        ++i;
    }
    return std::min(value, KivoCodes - 1);
}

// Can the template's first slot begin with the letter? Under Y:CON
// a name's initial Y is the consonant form y, so it needs an even code.
bool TemplatePasses(const std::string& t, char letter, int yMode)
{
    if (letter == '*' || (!t.empty() && t[0] == '#'))
        return true;
    std::size_t i = 0;
    const int n = ReadCode(t, i);
    if (letter == 'Y' && yMode == 1)
        return n % 2 == 0;
    const std::string& table = n % 2 == 1 ? Vowels : Consonants;
    return table.find(letter) != std::string::npos;
}

std::string Decimal(long long value) { return std::to_string(value); }

} // namespace

namespace {

// A weighted draw. Running sums and the draw are unsigned
// 32-bit, as a negative weight of a chapter file must not carry the search
// past the last template. With an initial letter the draw runs among the
// passing templates alone: the odds of drawing again until one passes, in
// one draw, and an end when none passes (then every template may be drawn).
int DrawTemplate(const TKivoChapter& c, char letter)
{
    const int count = std::clamp(c.TemplateCount, 0,
                                 static_cast<int>(std::min(c.Templates.size(), c.TemplateWeights.size())));
    if (count == 0)
        return -1;
    // Learned templates may be many: with any letter every template passes.
    std::vector<char> passes(static_cast<std::size_t>(count), 1);
    if (letter != '*') {
        bool any = false;
        for (int i = 0; i < count; ++i)
            any = (passes[i] = TemplatePasses(c.Templates[i], letter, c.YMode)) || any;
        if (!any)
            std::fill(passes.begin(), passes.end(), 1);
    }

    std::uint32_t total = 0;
    for (int i = 0; i < count; ++i)
        if (passes[i])
            total += static_cast<std::uint32_t>(c.TemplateWeights[i]);
    const auto d = static_cast<std::uint32_t>(Random::Below(total));
    std::uint32_t sum = 0;
    int first = -1;
    for (int i = 0; i < count; ++i) {
        if (!passes[i])
            continue;
        if (first < 0)
            first = i;
        sum += static_cast<std::uint32_t>(c.TemplateWeights[i]);
        if (sum > d)
            return i;
    }
    return first;
}

} // namespace

std::string TKivoChapter::GetHistoryName(int index) const
{
    if (index < 0 || index >= HistoryCount || HistoryCount > KivoHistorySize)
        return "";
    int entry = HistoryPos - 1 - index;
    if (entry < 0)
        entry += HistoryCount;
    if (entry < 0 || entry >= KivoHistorySize)
        return "";
    return History[entry];
}

namespace {

// One slot, retried until a part passes validation.
void BuildSlot(TKivoChapter& c, TWalk& walk, std::string& name)
{
    ++walk.Slots;
    int empties = 0;
    for (;;) {
        GenerationOptions o = walk.Options;
        o.ValLevel = walk.Level;
        const std::string part = c.GeneratePart(o);
        ++walk.Calls;
        if (walk.Tries >= 5 && walk.Level > 0) {
            --walk.Level;
            WriteLog(walk.Log, "Changed \"Val lvl\" to " + Decimal(walk.Level) + ".\r\n\r\n");
            walk.Tries = 0;
        }
        if (part.empty()) {
            if (++empties < EmptyPartLimit)
                continue;
            WriteLog(walk.Log, "Dropped slot.\r\n\r\n");
            return;
        }
        empties = 0;
        const std::string fail = c.ValidateName(part, walk.Level);
        if (!fail.empty()) {
            WriteLog(walk.Log, "\r\nFail: " + fail + "\r\n\r\n");
            const bool floor = walk.Level <= 0 && ++walk.FloorRejects > FloorRejectLimit;
            if (!floor && ++walk.Rejects <= CallRejectLimit(walk.Options.ValLevel) && !walk.Spent()) {
                ++walk.Tries;
                continue;
            }
            WriteLog(walk.Log, "Ignored validation failure.\r\n\r\n");
        }
        name += part;
        ++walk.Parts;
        WriteLog(walk.Log, "\r\n");
        return;
    }
}

// The structure-code weights of the slot at i.
void ReadSlot(TKivoChapter& c, const std::string& t, std::size_t& i)
{
    c.SlotWeights.fill(0);
    if (t[i] == '#') {
        c.SlotWeights = c.StructureFreq;
        ++i;
    } else {
        int code = ReadCode(t, i);
        c.SlotWeights[code] = c.StructureFreq[code];
        while (i < t.size() && t[i] == '|') {
            ++i;
            if (i < t.size() && IsDigit(t[i])) {
                code = ReadCode(t, i);
                c.SlotWeights[code] = c.StructureFreq[code];
            }
        }
    }
    long long total = 0;
    for (int w : c.SlotWeights)
        total += std::max(w, 0);
    if (total == 0)
        c.SlotWeights = c.StructureFreq;
}

// Accents and display case word by word, then "_" removed.
void FinishWords(const TKivoChapter& c, std::string& name)
{
    std::size_t pos = 0;
    while (pos <= name.size()) {
        std::size_t end = name.find_first_of(" _", pos);
        if (end == std::string::npos)
            end = name.size();
        std::string word = name.substr(pos, end - pos);
        c.ApplyDiacritics(word);
        c.CapitalizeWord(word);
        name.replace(pos, end - pos, word);
        pos += word.size() + 1;
    }
    std::erase(name, '_');
}

// The name of one walk of the template.
std::string WalkTemplate(TKivoChapter& c, const std::string& t, TWalk& walk)
{
    std::string name;
    walk.Slots = walk.Parts = 0;
    for (std::size_t i = 0; i < t.size();) {
        const char ch = t[i];
        if (ch == '#' || IsDigit(ch)) {
            ReadSlot(c, t, i);
            BuildSlot(c, walk, name);
            continue;
        }
        if (name.empty() || name.back() != Cp1252Upper(ch))
            name += ch;
        ++i;
    }
    FinishWords(c, name);
    return name;
}

bool InHistory(const TKivoChapter& c, const std::string& name)
{
    const int count = std::clamp(c.HistoryCount, 0, KivoHistorySize);
    return std::find(c.History.begin(), c.History.begin() + count, name) != c.History.begin() + count;
}

std::FILE* OpenLog(const TKivoChapter& c)
{
    const std::string dir = c.Owner ? c.Owner->ProgramDir() : std::string();
    const std::filesystem::path path = dir.empty() ? std::filesystem::path(LogName) : std::filesystem::path(dir) / LogName;
    // Only a regular file is replaced; anything else in its place means no log.
    return CreateRegularFile(path.string());
}

} // namespace

std::string TKivoChapter::ComposeName(GenerationOptions options)
{
    if (!Loaded)
        return "";
    TWalk walk{options, 0, options.ValLevel, nullptr};
    if (options.WriteLog) {
        if (LogFile)
            std::fclose(LogFile);
        LogWritten = false;
        LogFile = OpenLog(*this);
        walk.Log = LogFile;
        WriteLog(walk.Log, "Kivo log file\r\n\r\nTEMPLATE:\t");
    }

    const int drawn = DrawTemplate(*this, options.InitialLetter);
    std::string tmpl = drawn >= 0 ? Templates[drawn] : std::string();
    WriteLog(walk.Log, tmpl + "\r\n");

    std::string name;
    bool anySlot = false;
    for (int walks = 1;; ++walks) {
        name = WalkTemplate(*this, tmpl, walk);
        if (walk.Slots > 0 && walk.Parts == 0) {
            name = "?";  // a model that can build nothing at all
        } else if (name.empty()) {
            // A template without a slot and with no literal but "_": the
            // name comes from one slot of any structure code instead.
            if (!anySlot) {
                anySlot = true;
                tmpl = "#";
                WriteLog(walk.Log, "Empty name, template \"#\" used.\r\n");
                continue;
            }
            name = "?";
        }
        if (InHistory(*this, name)) {
            if (walk.Tries < 5 && walks < WalkLimit(walk.Options.ValLevel) && !walk.Spent()) {
                WriteLog(walk.Log, "Fail: !HIST\r\n\r\n");
                ++walk.Tries;
                continue;
            }
            WriteLog(walk.Log, "Ignored history conflict.\r\n\r\n");
        }
        break;
    }

    History[HistoryPos] = name;
    if (HistoryCount < KivoHistorySize)
        ++HistoryCount;
    HistoryPos = (HistoryPos + 1) % KivoHistorySize;

    if (LogFile) {
        WriteLog(walk.Log, "\r\n-> " + name);
        // The single writes go unchecked; the stream remembers a failed one, and the close
        // reports a failure of the last buffered bytes.
        const bool whole = !std::ferror(LogFile);
        LogWritten = std::fclose(LogFile) == 0 && whole;
        LogFile = nullptr;
    }
    return name;
}
