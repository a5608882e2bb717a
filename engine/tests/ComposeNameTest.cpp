#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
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
    const std::string kinds[] = {"Fail: !HIST", "Fail: !REP", "Ignored history conflict."};
    std::vector<std::pair<std::size_t, std::string>> found;
    for (const std::string& k : kinds)
        for (std::size_t at = log.find(k); at != std::string::npos; at = log.find(k, at + 1))
            found.emplace_back(at, k);
    const std::string lowered = "Changed \"Val lvl\" to ";
    for (std::size_t at = log.find(lowered); at != std::string::npos; at = log.find(lowered, at + 1))
        found.emplace_back(at, log.substr(at, log.find('.', at) + 1 - at));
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

TEST_F(GenerationTest, ALogInThePlaceOfSomethingElseIsNotWritten)
{
    // A named pipe at the log's name: opening it to write would wait for a reader, or
    // feed one that is there. A folder cannot be written either.
    struct TCase {
        const char* what;
        bool pipe;
        bool reader;
    };
    const TCase cases[] = {{"pipe, nobody reading", true, false}, {"pipe, read", true, true}, {"folder", false, false}};
    auto c = Load({"Bob", "Anna"});
    c->ComposeName(Logged());
    ASSERT_TRUE(c->LogWritten);
    for (const TCase& k : cases) {
        std::filesystem::remove_all(LogPath());
        if (k.pipe)
            ASSERT_EQ(mkfifo(LogPath().c_str(), 0600), 0) << k.what;
        else
            std::filesystem::create_directory(LogPath());
        const int reader = k.reader ? open(LogPath().c_str(), O_RDONLY | O_NONBLOCK) : -1;
        // A watchdog turns a wait into a failure. The call says that it wrote no log.
        EXPECT_TRUE(RunGuarded([&] { return !c->ComposeName(Logged()).empty() && !c->LogWritten; }, 10,
                        std::uintmax_t(1) << 30))
            << k.what;
        char byte = 0;
        if (k.reader) {
            EXPECT_LE(read(reader, &byte, 1), 0) << k.what << ": the log went into the pipe";
            close(reader);
        }
        EXPECT_EQ(std::filesystem::is_fifo(LogPath()), k.pipe) << k.what;
        EXPECT_EQ(std::filesystem::is_directory(LogPath()), !k.pipe) << k.what;
    }
    // A regular file there is replaced as before.
    std::filesystem::remove_all(LogPath());
    Dir.Write("!kvo_log.txt", std::string(100000, 'x'));
    const std::string name = c->ComposeName(Logged());
    EXPECT_EQ(Log().rfind("Kivo log file\r\n", 0), 0u);
    EXPECT_TRUE(Log().ends_with("\r\n-> " + name));
    EXPECT_TRUE(c->LogWritten);
}

// A disk that fills up while the log is written leaves the beginning of a log: the call
// says so, and that beginning is never taken for the log of the name just made.
TEST_F(GenerationTest, ALogCutOffByAFullDiskIsNotWritten)
{
    auto c = Load({"Bob", "Anna"});
    EXPECT_FALSE(c->LogWritten);
    const std::string name = c->ComposeName(Logged());
    const std::string whole = Log();
    ASSERT_TRUE(c->LogWritten);
    ASSERT_TRUE(whole.ends_with("\r\n-> " + name));
    c->ComposeName({});  // a name without a log leaves the file, and what is known of it, alone
    EXPECT_TRUE(c->LogWritten);
    EXPECT_EQ(Log(), whole);
    for (const rlim_t room : {rlim_t(0), rlim_t(40)}) {
        // Files may grow to `room` bytes in the child; the signal of a larger write is ignored,
        // so the write fails as on a full disk.
        EXPECT_TRUE(RunGuarded(
            [&] {
                const rlimit limit{room, room};
                std::signal(SIGXFSZ, SIG_IGN);
                return setrlimit(RLIMIT_FSIZE, &limit) == 0 && !c->ComposeName(Logged()).empty()
                    && !c->LogWritten;
            },
            10, std::uintmax_t(1) << 30))
            << room;
        const std::string cut = Log();
        EXPECT_EQ(cut.size(), room);
        const std::size_t head = std::min<std::size_t>(room, 27);  // row 1, the same in every log
        EXPECT_EQ(cut.substr(0, head), whole.substr(0, head));
    }
}

TEST_F(GenerationTest, TemplateDrawHonoursTheInitialLetter)
{
    struct TCase {
        const char* genopt;
        char letter;
        std::set<std::string> drawn;
    };
    const TCase cases[] = {
        {"", '*', {"2", "3", "# 2", "-3"}},
        {"", 'A', {"3", "# 2"}},           // odd leading number, or "#"
        {"", 'B', {"2", "# 2", "-3"}},     // a leading literal counts as 0, even
        {"", 'Y', {"3", "# 2"}},           // upper-case Y is a vowel
        {"Y:SEMI", 'Y', {"3", "# 2"}},
        {"Y:CON", 'Y', {"2", "# 2", "-3"}},  // an initial Y is the consonant y
        {"Y:CON", 'A', {"3", "# 2"}},
    };
    for (const TCase& k : cases) {
        auto c = Load({"Bob", "Anna", "Yrsa", "Bert"}, k.genopt, Templates({"2", "3", "# 2", "-3"}));
        std::set<std::string> drawn;
        for (int i = 0; i < 120; ++i) {
            ASSERT_FALSE(c->ComposeName(Logged(k.letter)).empty());
            drawn.insert(DrawnTemplate(Log()));
        }
        EXPECT_EQ(drawn, k.drawn) << k.genopt << " " << k.letter;
    }
}

TEST_F(GenerationTest, EveryNameBeginsWithTheInitialLetterYInEveryYMode)
{
    // Learned templates: under Y:CON the Y names begin with a consonant
    // element, and most names of the list with a vowel element.
    for (const char* genopt : {"Y:CON STRUCTGEN", "Y:SEMI STRUCTGEN", "STRUCTGEN"}) {
        auto c = Load({"Yara", "Yorin", "Ylva", "Anna", "Olaf", "Ines", "Ulla", "Bert"}, genopt, Templates({"*"}));
        for (int fit : {0, 3}) {
            GenerationOptions o = AllOptions(fit);
            o.InitialLetter = 'Y';
            for (int i = 0; i < 1000; ++i) {
                const std::string name = c->ComposeName(o);
                ASSERT_EQ(name.substr(0, 1), "Y") << genopt << " fit " << fit << ": " << name;
            }
        }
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

// Five failures of a kind at each level from `level` down to 1, each five
// followed by the lowering; then five history conflicts at level 0 and the last.
std::vector<std::string> FivePerLevel(int level, const std::string& failure)
{
    std::vector<std::string> markers;
    for (int l = level; l > 0; --l)
        markers = Repeat(Repeat(markers, failure, 5), "Changed \"Val lvl\" to " + std::to_string(l - 1) + ".", 1);
    return Repeat(Repeat(markers, "Fail: !HIST", 5), "Ignored history conflict.", 1);
}

TEST_F(GenerationTest, HistoryConflictsAreRetriedFiveTimesPerLevel)
{
    struct TCase {
        const char* genopt;
        int valLevel;  // -1: the chapter's
        std::vector<std::string> markers;
    };
    const std::string hist = "Fail: !HIST";
    const std::string ignored = "Ignored history conflict.";
    const TCase cases[] = {
        {"", -1, Repeat(Repeat({}, hist, 5), ignored, 1)},
        {"VAL:2", -1,
            Repeat(Repeat(Repeat(Repeat(Repeat(Repeat({}, hist, 5), "Changed \"Val lvl\" to 1.", 1), hist, 5),
                                "Changed \"Val lvl\" to 0.", 1),
                       hist, 5),
                ignored, 1)},
        {"VAL:9", -1, FivePerLevel(9, hist)},
        // Levels no chapter gives, but a caller may: the retries run as for any level.
        {"", 11, FivePerLevel(11, hist)},
        {"", 40, FivePerLevel(40, hist)},
    };
    for (const TCase& k : cases) {
        auto c = Load({"Bob"}, k.genopt, Templates({"2"}));
        GenerationOptions o = Logged();
        o.ValLevel = k.valLevel < 0 ? c->ValLevel : k.valLevel;
        EXPECT_EQ(c->ComposeName(o), "Bob");
        EXPECT_EQ(c->ComposeName(o), "Bob");
        EXPECT_EQ(Markers(Log()), k.markers) << k.genopt << " " << o.ValLevel;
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

    // From a level no chapter gives, the rejections lower it all the way too;
    // at level 0 the part passes and meets the first name in the history.
    o.ValLevel = 30;
    EXPECT_EQ(c->ComposeName(o), "Kalakalan");
    EXPECT_EQ(Markers(Log()), FivePerLevel(30, rep));
    EXPECT_EQ(Log().find("Ignored validation failure."), std::string::npos);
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
        // Y:CON: no template can begin with the consonant Y.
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
