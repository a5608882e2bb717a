// LoadChapter: reading, descrambling and checking a chapter file, the header
// tags, the choice between the compiled chapter and a compile, and the names.
#include "KivoChapter.h"
#include "ChapterText.h"
#include "LoadState.h"
#include "ScrambleStream.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

const char* const CouldNotOpen = "Couldn't open file";
const char* const MissingNames = "Missing NAMES tag";
const char* const TooManySpecials = "Too many special consonants";
const char* const BadSpecial = "Invalid character in special consonant #";
const char* const BadTemplates = "Invalid TEMPLATES tag";
const char* const MissingGenOpt = "Invalid or missing GENOPT tag";
const char* const BadName = "Invalid character in name #";

// Largest template weight a chapter may ask for: keeps the sum of all weights
// far inside 31 bits.
constexpr long MaxTemplateWeight = 1000000;

bool Contains(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

} // namespace

void TKivoChapter::LoadChapter(const char* path)
{
    TLoadState load;
    load.Path = path ? path : "";

    // From here the history ring is empty whatever the outcome.
    ErrorText.clear();
    Scrambled = false;
    Loaded = false;
    StructureFreq.fill(0);
    NewPart = true;
    HistoryCount = 0;
    HistoryPos = 0;

    // The whole file.
    if (!ReadWholeFile(load.Path, load.FileText)) {
        ErrorText = CouldNotOpen;
        return;
    }
    const std::size_t length = load.FileText.size();

    // The header: the tags are looked for only there.
    HeaderText = load.FileText.substr(0, std::min<std::size_t>(length, KivoHeaderSize));
    RaiseGauge();

    // A compiled chapter handed in stands for itself.
    const bool compiledGiven = IsCompiledChapter(HeaderText);
    if (compiledGiven) {
        load.CompiledPath = load.Path;
    } else {
        // Plain when its TITLE reads as stored; the checksum is taken
        // over the key-stream-XORed bytes either way.
        const bool plain = ReadTag("TITLE", Title, 64);
        ScrambleStream keys(static_cast<std::uint32_t>(length));
        std::uint32_t sum = 0;
        for (char& b : load.FileText) {
            const char k = static_cast<char>(b ^ keys.Next());
            if (!plain)
                b = k;
            sum += static_cast<unsigned char>(k);
        }
        if (!plain)
            HeaderText = load.FileText.substr(0, HeaderText.size());
        load.ChapterChecksum = static_cast<std::uint8_t>(sum & 0xFFu);
        Scrambled = !plain;

        if (!ReadHeaderTags())
            return;
        // Names the system looks for match without regard to case.
        load.CompiledPath = ExistingPathIgnoringCase(CompiledPathFor(load.Path));
    }

    // The previous model goes.
    ReleaseModel();

    // A valid compiled chapter gives the model. One longer than any image of
    // this chapter file cannot match it and is not read.
    TByteImage image;
    const std::uintmax_t longest = compiledGiven ? UINTMAX_MAX : MaxCompiledImageSize(length);
    if (ReadWholeFile(load.CompiledPath, image, longest)) {
        if (compiledGiven)
            load.ChapterChecksum = image.size() > 1 ? image[1] : 0;
        const bool valid = IsValidCompiledImage(image, load.ChapterChecksum);
        if (valid && LoadCompiled(image)) {
            RandomSeeded = false;
            Loaded = true;
            return;
        }
    }
    image = {};

    // Else the chapter file is compiled.
    if (!ReadCompileTags(load) || !Compile(load))
        return;
    // Never write the cache over the file that was loaded (a chapter file
    // that already carries the "qch" extension, or an unusable compiled one).
    if (load.CompiledPath != load.Path)
        WriteCompiled(load.CompiledPath, load.ChapterChecksum);
    RandomSeeded = false;
    Loaded = true;
}

// The compile-time tags and the sample names.
bool TKivoChapter::ReadCompileTags(TLoadState& load)
{
    BlankComments(HeaderText);
    const std::size_t names = HeaderFind(HeaderText, "NAMES", 0);
    if (names == std::string::npos) {
        ErrorText = MissingNames;
        return false;
    }
    load.NamesPos = names;
    load.Names = ScanNames(load.FileText, names);
    NameCount = static_cast<int>(std::min<std::size_t>(load.Names.size(), INT_MAX / 4));

    ClearModel(load);

    // Special consonants, then special vowels.
    std::string value;
    if (!ReadTag("SPCCON", value, 128))
        value = " ";
    if (!ReadSpecialConsonants(value))
        return false;
    load.Soft = Contains(Cp1252UpperString(value), "SOFT");
    RaiseGauge();

    if (!ReadTag("SPCVOW", value, 128))
        value = " ";
    load.Multi = Contains(Cp1252UpperString(value), "MULTI");
    RaiseGauge();

    if (!ReadTemplates())
        return false;
    if (!ReadTag("GENOPT", value, 128)) {
        ErrorText = MissingGenOpt;
        return false;
    }
    ReadGenOpt(value);
    InitialLetters.clear();
    RaiseGauge();

    // The names, and the letters they begin with.
    if (!PrepareNames(load))
        return false;
    for (const std::string& name : load.Names)
        if (!name.empty() && InitialLetters.find(name[0]) == std::string::npos)
            AppendChar(InitialLetters, name[0]);
    RaiseGauge();
    return true;
}

bool TKivoChapter::ReadTag(const char* tag, std::string& value, int limit)
{
    const std::size_t word = HeaderFind(HeaderText, tag, 0);
    if (word == std::string::npos)
        return false;
    const std::size_t quote = HeaderFind(HeaderText, "\"", word);
    if (quote == std::string::npos)
        return false;
    const std::size_t end = HeaderFind(HeaderText, "\";", quote + 1);
    if (end == std::string::npos)
        return false;
    const std::size_t size = end - quote - 1;
    value = HeaderText.substr(quote + 1, std::min<std::size_t>(size, static_cast<std::size_t>(std::max(limit, 0))));
    return true;
}

// TITLE, LINE1, LINE2, AUTHOR, DATE and TOPIC.
bool TKivoChapter::ReadHeaderTags()
{
    if (!ReadTag("TITLE", Title, 64)) {
        ErrorText = "Invalid or missing TITLE tag";
        return false;
    }
    if (!ReadTag("LINE1", Line1, 64)) {
        ErrorText = "Invalid or missing LINE1 tag";
        return false;
    }
    if (!ReadTag("LINE2", Line2, 64)) {
        ErrorText = "Invalid or missing LINE2 tag";
        return false;
    }
    if (!ReadTag("AUTHOR", Author, 64)) {
        Author = Line2;
        Line2 = Line1;
        Line1 = Title;
    }
    if (!ReadTag("DATE", Date, 64)) {
        ErrorText = "Invalid or missing DATE tag";
        return false;
    }
    if (!ReadTag("TOPIC", Topic, 16) || ReadDecimal(Topic) == 0)
        Topic = "0";
    RaiseGauge();
    return true;
}

// The groups of the SPCCON value.
bool TKivoChapter::ReadSpecialConsonants(const std::string& value)
{
    SpecialCount = 0;
    std::size_t p = 0;
    while (p < value.size()) {
        const std::size_t open = value.find('<', p);
        if (open == std::string::npos)
            break;
        const std::size_t b = open + 1;
        std::size_t e = value.find('>', b);
        if (e == std::string::npos)
            e = value.size();
        if (e == b) {
            p = e;
            continue;
        }
        if (SpecialCount == KivoMaxSpecials) {
            ErrorText = TooManySpecials;
            return false;
        }
        SpecialConsonants[SpecialCount] = value.substr(b, e - b);
        for (char c : SpecialConsonants[SpecialCount]) {
            if (!IsConsonant(c)) {
                ErrorText = BadSpecial + std::to_string(SpecialCount + 1);
                return false;
            }
        }
        ++SpecialCount;
        p = e;
    }
    return true;
}

// The TEMPLATES list. A list whose quotes run out before its end
// mark is refused like one without an end mark.
bool TKivoChapter::ReadTemplates()
{
    TemplateCount = 0;
    const std::size_t word = HeaderFind(HeaderText, "TEMPLATES", 0);
    if (word != std::string::npos) {
        if (HeaderFind(HeaderText, "\";", word) == std::string::npos) {
            ErrorText = BadTemplates;
            return false;
        }
        std::size_t p = word;
        while (HeaderText.compare(p, 2, "\";") != 0) {
            const std::size_t open = HeaderFind(HeaderText, "\"", p + 1);
            const std::size_t t = open == std::string::npos ? open : HeaderFind(HeaderText, "\"", open + 1);
            if (t == std::string::npos) {
                ErrorText = BadTemplates;
                return false;
            }
            const std::size_t s = open + 1;
            const std::size_t c = HeaderText.find(':', s);
            const std::size_t end = c < t ? c : t;
            if (end > s) {
                long weight = end == t ? 1 : ReadDecimal(HeaderText.substr(end + 1, t - end - 1));
                // Templates are drawn by weight: zero and negative weights count as 1.
                weight = std::clamp(weight, 1L, MaxTemplateWeight);
                AddTemplate(HeaderText.substr(s, end - s), static_cast<int>(weight));
            }
            p = t;
        }
    }
    if (TemplateCount == 0)
        AddTemplate("*", 1);
    return true;
}

// Appends a template, growing the table past its usual 256 entries if needed.
void TKivoChapter::AddTemplate(const std::string& text, int weight)
{
    if (TemplateCount >= static_cast<int>(Templates.size())) {
        Templates.resize(Templates.size() * 2);
        TemplateWeights.resize(Templates.size(), 0);
    }
    Templates[TemplateCount] = text;
    TemplateWeights[TemplateCount] = weight;
    ++TemplateCount;
}

// The GENOPT keywords.
void TKivoChapter::ReadGenOpt(const std::string& value)
{
    const std::string v = Cp1252UpperString(value);
    YMode = 0;
    if (Contains(v, "Y:CON"))
        YMode = 1;
    if (Contains(v, "Y:SEMI"))
        YMode = 2;
    UMode = Contains(v, "U:SEMI") ? 2 : 0;
    StructGen = Contains(v, "STRUCTGEN");
    StatGen = Contains(v, "STATGEN");
    Shuffle = Contains(v, "SHUFFLE");
    PunctFlags = 0;
    for (int n = 1; n <= 7; ++n)
        if (Contains(v, ("PUNCT:" + std::to_string(n)).c_str()))
            PunctFlags = n;
    Prefix = Contains(v, "PREFIX");
    Suffix = Contains(v, "SUFFIX");
    // A level is the digit after its keyword; anything else gives 0.
    auto level = [&v](const char* keyword) {
        const std::size_t at = v.find(keyword);
        if (at == std::string::npos || at + 4 >= v.size())
            return 0;
        const char c = v[at + 4];
        return c >= '0' && c <= '9' ? c - '0' : 0;
    };
    FitLevel = level("FIT:");
    ValLevel = level("VAL:");
}

// Upper-case every name and check its characters.
bool TKivoChapter::PrepareNames(TLoadState& load)
{
    for (std::size_t n = 0; n < load.Names.size(); ++n) {
        std::string& name = load.Names[n];
        name = Cp1252UpperString(name);
        for (char& c : name) {
            const std::size_t accent = LowerAccents.find(c);
            if (accent != std::string::npos)
                c = UpperAccents[accent];
        }
        for (char c : name) {
            if (LetterIndex(c) < 0) {
                ErrorText = BadName + std::to_string(n + 1) + " (" + name + ")";
                return false;
            }
        }
    }
    return true;
}
