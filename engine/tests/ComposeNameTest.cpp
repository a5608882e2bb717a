#include <filesystem>
#include <set>

#include "GenerationFixture.h"

namespace {

std::string Templates(const std::vector<std::string>& items) { return "TEMPLATES " + QuoteAll(items) + ";\r\n"; }

GenerationOptions Logged(char letter = '*')
{
    GenerationOptions o;
    o.InitialLetter = letter;
    o.WriteLog = true;
    return o;
}

// The template a logged call drew (row 2 of the log).
std::string DrawnTemplate(const std::string& log)
{
    const std::string head = "Kivo log file\r\n\r\nTEMPLATE:\t";
    EXPECT_EQ(log.rfind(head, 0), 0u) << log;
    return log.substr(head.size(), log.find("\r\n", head.size()) - head.size());
}

// The markers of rows 4, 5, 7 and 8 in the order they were written.
std::vector<std::string> Markers(const std::string& log)
{
    const std::string kinds[] = {"Fail: !HIST", "Fail: !REP", "Changed \"Val lvl\" to 1.", "Changed \"Val lvl\" to 0.",
        "Ignored history conflict."};
    std::vector<std::pair<std::size_t, std::string>> found;
    for (const std::string& k : kinds)
        for (std::size_t at = log.find(k); at != std::string::npos; at = log.find(k, at + 1))
            found.emplace_back(at, k);
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& f : found)
        out.push_back(f.second);
    return out;
}

std::vector<std::string> Repeat(std::vector<std::string> v, const std::string& item, int n)
{
    v.insert(v.end(), n, item);
    return v;
}

TEST_F(GenerationTest, TheWholeLogOfOneName)
{
    const std::string head = "Kivo log file\r\n\r\nTEMPLATE:\t";
    const std::string noOption = "!NOOPT\r\n\r\n";
    struct TCase {
        const char* name;
        std::string tmpl;
        bool suffixes;
        char letter;
        std::string log;
    };
    const TCase cases[] = {
        {"Bob", "2", false, '*',
            head + "2\r\n\r\nStructure:\t2\r\n\r\nB : B\r\nO : O\r\nB : B\r\n\r\n-> BOB -> BOB\r\n\r\n-> Bob"},
        // An end pair fills the last two positions on one line.
        {"Bako", "4", true, '*',
            head + "4\r\n\r\nStructure:\t4\r\n\r\nB : B\r\nA : A\r\nKO : K.O \r\n\r\n-> BAKO -> BAKO\r\n\r\n-> Bako"},
        // No element begins with Q: five failing calls, then the letter goes.
        {"Bob", "2", false, 'Q',
            head + "2\r\n\r\nStructure:\t2\r\n\r\n" + noOption + noOption + noOption + noOption + noOption
                + "Dropped \"Initial letter\".\r\n\r\nB : B\r\nO : O\r\nB : B\r\n\r\n-> BOB -> BOB\r\n\r\n-> Bob"},
    };
    for (const TCase& k : cases) {
        auto c = Load({k.name}, "", Templates({k.tmpl}));
        GenerationOptions o = Logged(k.letter);
        o.Suffixes = k.suffixes;
        EXPECT_EQ(c->ComposeName(o), k.name);
        EXPECT_EQ(Log(), k.log);
    }
}

TEST_F(GenerationTest, WithoutWriteLogNoFileIsWritten)
{
    auto c = Load({"Bob", "Anna"});
    EXPECT_FALSE(c->ComposeName({}).empty());
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

TEST_F(GenerationTest, AModelWithoutElementsStillEnds)
{
    auto c = NewChapter(&Owner);
    c->Loaded = true;
    c->TemplateCount = 1;
    c->Templates[0] = "2 #";
    c->TemplateWeights[0] = 1;
    c->MaxElements = 3;
    EXPECT_EQ(c->ComposeName(Logged()), "?");
    EXPECT_NE(Log().find("Dropped slot."), std::string::npos);
    EXPECT_TRUE(Log().ends_with("\r\n-> ?"));
}

TEST_F(GenerationTest, WithoutAnOwnerTheLogGoesToTheCurrentFolder)
{
    const std::string path = Dir.Write("c.kvo", MakeChapter({"Bob"}, "", Templates({"2"})));
    auto c = NewChapter(nullptr);
    c->LoadChapter(path.c_str());
    ASSERT_TRUE(c->Loaded);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(Dir.Path());
    const std::string name = c->ComposeName(Logged());
    std::filesystem::current_path(previous);
    EXPECT_TRUE(Log().ends_with("\r\n-> " + name));
}

TEST_F(GenerationTest, TemplateDrawHonoursTheInitialLetter)
{
    struct TCase {
        char letter;
        std::set<std::string> drawn;
    };
    const TCase cases[] = {
        {'*', {"2", "3", "# 2", "-3"}},
        {'A', {"3", "# 2"}},           // odd leading number, or "#"
        {'B', {"2", "# 2", "-3"}},     // a leading literal counts as 0, even
        {'Y', {"3", "# 2"}},           // upper-case Y is a vowel
    };
    for (const TCase& k : cases) {
        auto c = Load({"Bob", "Anna", "Yrsa", "Bert"}, "", Templates({"2", "3", "# 2", "-3"}));
        std::set<std::string> drawn;
        for (int i = 0; i < 120; ++i) {
            ASSERT_FALSE(c->ComposeName(Logged(k.letter)).empty());
            drawn.insert(DrawnTemplate(Log()));
        }
        EXPECT_EQ(drawn, k.drawn) << k.letter;
    }
}

TEST_F(GenerationTest, SlotListsSetTheSlotWeights)
{
    auto c = Load({"Bob", "Bako", "Ede", "Anna", "Bakom"}, "", Templates({"2|4"}));
    c->ComposeName({});
    for (int code = 0; code < KivoCodes; ++code)
        EXPECT_EQ(c->SlotWeights[code], code == 2 || code == 4 ? c->StructureFreq[code] : 0) << code;

    for (const char* slot : {"2||4|", "2|4"}) {
        auto d = Load({"Bob", "Bako", "Ede", "Anna", "Bakom"}, "", Templates({slot}));
        d->ComposeName({});
        EXPECT_EQ(d->SlotWeights, c->SlotWeights) << slot;
    }
    // Codes without sample words, and a code above 63, stand for every code.
    for (const char* slot : {"1|9", "#", "99"}) {
        auto d = Load({"Bob", "Bako", "Ede", "Anna", "Bakom"}, "", Templates({slot}));
        EXPECT_FALSE(d->ComposeName({}).empty());
        EXPECT_EQ(d->SlotWeights, d->StructureFreq) << slot;
    }
}

TEST_F(GenerationTest, LiteralsJoinThePartsAndWordsAreCapitalised)
{
    struct TCase {
        const char* names;
        const char* genopt;
        const char* tmpl;
        const char* name;
    };
    const TCase cases[] = {
        {"Bob", "", "2 2", "Bob Bob"},
        {"Bob", "", "2--2", "Bob-Bob"},        // the second hyphen is not appended
        {"Bob", "", "2_2", "BobBob"},
        {"Bob", "", "2b2", "Bobbob"},          // a literal equal to the last letter is dropped
        {"Bob", "", "2x2", "Bobxbob"},
        {"Bob", "", "-2", "-bob"},             // a leading literal starts the name
        {"Bob", "", " 2 ", " Bob "},           // empty words stay empty
        {"Baaab", "PUNCT:1", "2 2 2", "B\xE2" "b B\xE2" "b B\xE2" "b"},  // shortened words keep their places
        {"Baaab", "PUNCT:1", "2_2", "B\xE2" "bB\xE2" "b"},
    };
    for (const TCase& k : cases) {
        auto c = Load({k.names}, k.genopt, Templates({k.tmpl}));
        EXPECT_EQ(c->ComposeName({}), k.name) << k.tmpl;
    }
}

TEST_F(GenerationTest, HistoryConflictsAreRetriedFiveTimesPerLevel)
{
    struct TCase {
        const char* genopt;
        std::vector<std::string> markers;
    };
    const std::string hist = "Fail: !HIST";
    const TCase cases[] = {
        {"", Repeat(Repeat({}, hist, 5), "Ignored history conflict.", 1)},
        {"VAL:2",
            Repeat(Repeat(Repeat(Repeat(Repeat(Repeat({}, hist, 5), "Changed \"Val lvl\" to 1.", 1), hist, 5),
                                "Changed \"Val lvl\" to 0.", 1),
                       hist, 5),
                "Ignored history conflict.", 1)},
    };
    for (const TCase& k : cases) {
        auto c = Load({"Bob"}, k.genopt, Templates({"2"}));
        GenerationOptions o = Logged();
        o.ValLevel = c->ValLevel;
        EXPECT_EQ(c->ComposeName(o), "Bob");
        EXPECT_EQ(c->ComposeName(o), "Bob");
        EXPECT_EQ(Markers(Log()), k.markers) << k.genopt;
        EXPECT_TRUE(Log().ends_with("Ignored history conflict.\r\n\r\n\r\n-> Bob"));
        EXPECT_EQ(c->GetHistoryName(0), "Bob");
        EXPECT_EQ(c->GetHistoryName(1), "Bob");
        EXPECT_EQ(c->GetHistoryName(2), "");
    }
}

TEST_F(GenerationTest, RejectedPartsLowerTheValidationLevel)
{
    // The only sample repeats KALA, so every part fails "!REP" above level 0.
    auto c = Load({"Kalakalan"}, "VAL:2");
    GenerationOptions o = Logged();
    o.ValLevel = c->ValLevel;
    EXPECT_EQ(c->ComposeName(o), "Kalakalan");
    const std::string rep = "Fail: !REP";
    EXPECT_EQ(Markers(Log()),
        Repeat(Repeat(Repeat(Repeat({}, rep, 5), "Changed \"Val lvl\" to 1.", 1), rep, 5), "Changed \"Val lvl\" to 0.", 1));
    EXPECT_NE(Log().find("\r\nFail: !REP\r\n\r\n"), std::string::npos);
    EXPECT_NE(Log().find("Changed \"Val lvl\" to 1.\r\n\r\n"), std::string::npos);
}

TEST_F(GenerationTest, HistoryRingKeepsTheLastHundredNames)
{
    std::vector<std::string> names;
    for (const char* n : {"Bob", "Anna", "Maria", "Tomas", "Ilse", "Berit", "Olaf", "Gunnar", "Sigrid", "Ulla"})
        names.push_back(n);
    auto c = Load(names);
    EXPECT_EQ(c->GetHistoryName(0), "");
    std::vector<std::string> made;
    for (int i = 0; i < 130; ++i)
        made.push_back(c->ComposeName({}));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(c->GetHistoryName(i), made[129 - i]) << i;
    EXPECT_EQ(c->GetHistoryName(100), "");
    EXPECT_EQ(c->GetHistoryName(-1), "");
    c->LoadChapter((Dir.Path() / "c.kvo").string().c_str());
    EXPECT_EQ(c->GetHistoryName(0), "");
}

TEST_F(GenerationTest, EveryCallEndsWithANonEmptyName)
{
    struct TCase {
        std::vector<std::string> names;
        const char* genopt;
        std::string extra;
        char letter;
        int valLevel;
        const char* name;
        const char* logLine;
    };
    const TCase cases[] = {
        // No template can begin with A: a template is drawn all the same.
        {{"Bob", "Anna"}, "", Templates({"2"}), 'A', 0, "Bob", "Dropped \"Initial letter\"."},
        // Y:CON: the template passes Y as a vowel, the code admits it only as a consonant.
        {{"Anna", "Yara"}, "Y:CON", Templates({"3"}), 'Y', 0, "Anna", "Dropped \"Initial letter\"."},
        // No element begins with Q.
        {{"Bob", "Anna"}, "", Templates({"2"}), 'Q', 0, "Bob", "Dropped \"Initial letter\"."},
        // A template without a slot and only "_" gives an empty name.
        {{"Bob"}, "", Templates({"__"}), '*', 0, "Bob", "Empty name"},
        // Every buildable part is a bad word, and level 0 still checks it.
        {{"Butt"}, "", "", '*', 0, "Butt", "Ignored validation failure."},
        // A level below 0 runs every check and is never lowered.
        {{"Kalakalan"}, "", "", '*', -1, "Kalakalan", "Ignored validation failure."},
        // A level a caller may pass but no chapter gives: lowered by one per five rejections.
        {{"Butt"}, "", Templates({"2 2 2 2"}), '*', 1000000, "Butt Butt Butt Butt", "Ignored validation failure."},
    };
    for (const TCase& k : cases) {
        auto c = Load(k.names, k.genopt, k.extra);
        GenerationOptions o = Logged(k.letter);
        o.ValLevel = k.valLevel;
        o.FitLevel = 3;
        o.Structural = o.Prefixes = o.Suffixes = true;
        const std::string name = c->ComposeName(o);
        EXPECT_EQ(name, k.name) << k.genopt << " " << k.letter;
        EXPECT_TRUE(Log().ends_with("\r\n-> " + name));
        EXPECT_NE(Log().find(k.logLine), std::string::npos) << Log();
    }
}

} // namespace
