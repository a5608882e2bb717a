/*
 * Tests part generation: seeding from the clock, how Generator::ColumnOf maps a position to a
 * column, relaxation of options after repeated failures, the log's structure line, and how the
 * initial letter picks the parity of the structure code. It also covers pair logging and how
 * Generator::Assemble writes special and soft consonants. Before calling GeneratePart directly,
 * most tests copy StructureFreq into SlotWeights so that any code the samples gave may be drawn.
 * LoggedPart returns a part together with the log that call wrote.
 */
#include <set>

#include "GenerationFixture.h"
#include "GeneratorWork.h"

namespace {

// Counts the clock reads. CountingClock always returns 77, so every seeding yields the same
// sequence and two runs of parts can be compared.
int ClockCalls = 0;
std::time_t CountingClock()
{
    ++ClockCalls;
    return 77;
}

// Empty results are failed attempts and are skipped, so the loop runs until n parts are collected.
std::vector<std::string> Parts(TKivoChapter& c, int n)
{
    std::vector<std::string> parts;
    c.SlotWeights = c.StructureFreq;
    while (static_cast<int>(parts.size()) < n) {
        const std::string part = c.GeneratePart(AllOptions(2));
        if (!part.empty())
            parts.push_back(part);
    }
    return parts;
}

// The clock is installed after Load and the count is reset, so only reads made during generation
// are counted. Twenty parts need one read, and the reload seeds once more.
TEST_F(GenerationTest, SeedsFromTheClockAtTheFirstCallAfterEachLoad)
{
    auto c = Load({"Bob", "Anna", "Maria", "Tomas", "Ilse"});
    Random::SetClock(CountingClock);
    ClockCalls = 0;
    const auto first = Parts(*c, 20);
    EXPECT_EQ(ClockCalls, 1);
    c->LoadChapter((Dir.Path() / "c.kvo").string().c_str());  // from its compiled chapter now
    ASSERT_TRUE(c->Loaded);
    EXPECT_EQ(Parts(*c, 20), first);  // the same clock gives the same parts
    EXPECT_EQ(ClockCalls, 2);
}

// With MaxElements 7, a 5-element part split at 2 reads columns 0, 1, 1, 3, 6. With Shuffle set,
// the fourth position reads 1 instead.
TEST(ColumnOf, SplitPointAndShuffle)
{
    auto c = std::make_unique<TKivoChapter>(nullptr);
    c->MaxElements = 7;
    struct TCase {
        bool shuffle;
        int count, split;
        std::vector<int> columns;  // for every position
    };
    const TCase cases[] = {
        {false, 2, 1, {0, 6}},
        {false, 3, 1, {0, 1, 6}},
        {false, 5, 2, {0, 1, 1, 3, 6}},     // after the split: as if the part ended at column 6
        {false, 5, 3, {0, 1, 1, 2, 6}},
        {false, 6, 1, {0, 1, 1, 2, 2, 6}},  // a = 7 - 6 + s, halved by the parity of s
        {false, 7, 3, {0, 1, 1, 2, 2, 3, 6}},
        {true, 5, 2, {0, 1, 1, 1, 6}},
    };
    // c is reused, so Shuffle is set on every case.
    for (const TCase& k : cases) {
        c->Shuffle = k.shuffle;
        std::vector<int> columns;
        for (int s = 0; s < k.count; ++s)
            columns.push_back(Generator::ColumnOf(*c, k.count, k.split, s));
        EXPECT_EQ(columns, k.columns) << k.count << " split " << k.split << (k.shuffle ? " shuffled" : "");
    }
}

// Q begins no element of the chapter, so position 0 fails until the letter goes.
struct TRelaxCase {
    GenerationOptions options;
    std::vector<std::pair<int, std::string>> lines;  // call number and the relaxation line it writes
};

// Every failing call logs !NOOPT. Each relaxation line appears on the call after five failures: 6,
// 11, 16 and so on. AllOptions(3) steps the fit level down three times before dropping Structural,
// Prefix, Suffix and finally the letter. Fit level 1 needs one step only.
TEST_F(GenerationTest, RelaxationStepsFallOnEveryFifthFailure)
{
    GenerationOptions structuralOnly;
    structuralOnly.FitLevel = 1;
    structuralOnly.Structural = true;
    const TRelaxCase cases[] = {
        {AllOptions(3),
            {{6, "Changed \"Fit lvl\" to 2.\r\n\r\n"}, {11, "Changed \"Fit lvl\" to 1.\r\n\r\n"},
                {16, "Changed \"Fit lvl\" to 0.\r\n\r\n"}, {21, "Dropped \"Structural\".\r\n\r\n"},
                {26, "Dropped \"Prefix\".\r\n\r\n"}, {31, "Dropped \"Suffix\".\r\n\r\n"},
                {36, "Dropped \"Initial letter\".\r\n\r\n"}}},
        {structuralOnly,
            {{6, "Changed \"Fit lvl\" to 0.\r\n\r\n"}, {11, "Dropped \"Structural\".\r\n\r\n"},
                {16, "Dropped \"Initial letter\".\r\n\r\n"}}},
    };
    for (const TRelaxCase& k : cases) {
        auto c = Load({"Bob", "Anna"});
        c->SlotWeights = c->StructureFreq;
        GenerationOptions o = k.options;
        o.InitialLetter = 'Q';
        // Twice: a relaxation never outlives its part.
        for (int round = 0; round < 2; ++round) {
            std::size_t next = 0;
            for (int call = 1;; ++call) {
                const auto [part, log] = LoggedPart(*c, o);
                // A relaxation line is expected only on the call listed next. rfind at 0 then
                // checks that the log begins with it.
                const bool relaxes = next < k.lines.size() && k.lines[next].first == call;
                EXPECT_EQ(log.find("Dropped") != std::string::npos || log.find("Changed") != std::string::npos, relaxes)
                    << "call " << call << ": " << log;
                if (relaxes) {
                    EXPECT_EQ(log.rfind(k.lines[next++].second, 0), 0u) << "call " << call << ": " << log;
                }
                if (!part.empty()) {
                    // Only the call that drops the letter can yield a part.
                    EXPECT_EQ(call, k.lines.back().first);
                    EXPECT_EQ(part, "BOB");
                    break;
                }
                EXPECT_NE(log.find("!NOOPT\r\n\r\n"), std::string::npos) << log;
                // This bounds the loop if no part ever comes.
                ASSERT_LT(call, 100);
            }
        }
    }
}

// The first call's log opens with the structure code. With Structural set, it also shows the shape
// index and its text from Shapes. Later calls are retried until a part appears, and its log ends
// with the part written twice.
TEST_F(GenerationTest, StructureLineWithAndWithoutShape)
{
    auto c = Load({"Bob", "Anna", "Maria", "Tomas", "Birgit", "Olaf"});
    c->SlotWeights = c->StructureFreq;
    for (bool structural : {false, true}) {
        GenerationOptions o;
        o.Structural = structural;
        o.Statistical = true;
        auto [part, log] = LoggedPart(*c, o);
        std::string expected = "\r\nStructure:\t" + std::to_string(c->PartStructure);
        if (structural)
            expected += " (" + std::to_string(c->PartShape) + " = " + c->Shapes[c->PartStructure][c->PartShape] + ")";
        EXPECT_EQ(log.rfind(expected + "\r\n\r\n", 0), 0u) << log;
        for (int call = 0; part.empty() && call < 100; ++call)
            std::tie(part, log) = LoggedPart(*c, o);
        ASSERT_FALSE(part.empty());
        EXPECT_TRUE(log.ends_with("\r\n-> " + part + " -> " + part)) << log;
    }
}

TEST_F(GenerationTest, InitialLetterDecidesTheKindOfTheFirstElement)
{
    struct TCase {
        const char* genopt;
        char letter;
        bool odd, even;  // which codes may begin a part
    };
    const TCase cases[] = {
        {"", 'Y', true, false},   {"Y:CON", 'Y', false, true}, {"Y:SEMI", 'Y', true, true},
        {"", 'U', true, false},   {"Y:CON", 'U', true, false}, {"", 'B', false, true},
        {"", 'A', true, false},   {"", '\xC9', true, false},
    };
    // Over 200 parts, the parity of PartStructure is collected. By default a Y yields only odd
    // codes, under Y:CON only even codes, and under Y:SEMI both.
    for (const TCase& k : cases) {
        auto c = Load({"Bob", "Anna", "Yara", "Ylva", "Ulla", "Emil", "Kay"}, k.genopt);
        c->SlotWeights = c->StructureFreq;
        GenerationOptions o;
        o.InitialLetter = k.letter;
        std::set<int> parities;
        for (int i = 0; i < 200; ++i) {
            c->NewPart = true;
            c->GeneratePart(o);
            parities.insert(c->PartStructure % 2);
        }
        // count(1) is 1 once any odd code has been seen.
        EXPECT_EQ(parities.count(1) == 1, k.odd) << k.genopt << " " << k.letter;
        EXPECT_EQ(parities.count(0) == 1, k.even) << k.genopt << " " << k.letter;
    }
}

TEST_F(GenerationTest, YAsAConsonantBeginsWithItsConsonantForm)
{
    auto c = Load({"Yara", "Anna"}, "Y:CON");
    c->SlotWeights = c->StructureFreq;
    GenerationOptions o;
    o.InitialLetter = 'Y';
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(c->GeneratePart(o).substr(0, 2), "YA");  // y, the consonant element
}

// Pairs are logged as ": first.second "; a single element as ": text".
int PairLines(const std::string& log)
{
    // Each ": " is scanned to the end of its line. A pair such as "KO : K.O " holds a dot and
    // counts once, while a single element does not.
    int pairs = 0;
    for (std::size_t at = log.find(": "); at != std::string::npos; at = log.find(": ", at + 1)) {
        const std::size_t end = log.find("\r\n", at);
        if (log.substr(at, end - at).find('.') != std::string::npos)
            ++pairs;
    }
    return pairs;
}

// Only one code is weighted at a time, with prefixes and suffixes on. Codes 2 and 3 give no pair,
// 4 and 5 give one, and 6 and 7 give two.
TEST_F(GenerationTest, PairsNeedPartsOfFourAndSixElements)
{
    auto c = Load({"Bob", "Ede", "Bako", "Edak", "Bakom", "Edako"});
    GenerationOptions o;
    o.Prefixes = o.Suffixes = true;
    const std::pair<int, int> cases[] = {{2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 2}, {7, 2}};
    for (auto [code, pairs] : cases) {
        // The samples must produce the code, or the part could never be drawn.
        ASSERT_GT(c->StructureFreq[code], 0) << code;
        c->SlotWeights.fill(0);
        c->SlotWeights[code] = 1;
        std::string part, log;
        for (int call = 0; part.empty() && call < 100; ++call)
            std::tie(part, log) = LoggedPart(*c, o);
        ASSERT_FALSE(part.empty()) << log;
        EXPECT_EQ(PairLines(log), pairs) << "code " << code << ": " << log;
    }
}

TEST_F(GenerationTest, AssemblyWritesSpecialsThenSoftConsonants)
{
    // Built by hand with no owner. In these cases element 0 is VowelElements[0], and numbers from
    // 100 up index ConsonantElements, so 101 is the digit "3". That digit indexes
    // SpecialConsonants and is written as "TR", while the lower-case "s" at 100 is written "SH".
    auto c = std::make_unique<TKivoChapter>(nullptr);
    c->VowelCount = 1;
    c->VowelElements[0] = "A";
    c->ConsonantCount = 5;
    const char* consonants[] = {"s", "3", "\xE7", "y", "\x9A" "T"};
    for (int i = 0; i < 5; ++i)
        c->ConsonantElements[i] = consonants[i];
    // SpecialCount 4 puts index 3 in range; only that entry is filled.
    c->SpecialCount = 4;
    c->SpecialConsonants[3] = "TR";
    struct TCase {
        std::vector<int> elements;
        const char* part;
    };
    const TCase cases[] = {
        {{100, 0, 101}, "SHATR"},
        {{102, 0}, "\xC7HA"},          // a soft ç keeps its H too
        {{103, 0, 104}, "YA\x8AHT"},   // y is the consonant form of Y; š is soft
    };
    for (const TCase& k : cases) {
        // Count and Elements are set directly, so Assemble runs without any generation.
        Generator::TPartWork w(*c);
        w.Count = static_cast<int>(k.elements.size());
        std::copy(k.elements.begin(), k.elements.end(), w.Elements.begin());
        EXPECT_EQ(Generator::Assemble(w), k.part);
    }
}

// The SPCCON line is added to the chapter source. Among 200 parts, both two-character openings
// must appear, which shows that the H survives compiling as well as assembly.
TEST_F(GenerationTest, SoftConsonantsRoundTripThroughCompileAndAssembly)
{
    auto c = Load({"\xC7hana", "Thora"}, "", "SPCCON \"soft\";\r\n");
    c->SlotWeights = c->StructureFreq;
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
        if (std::string part = c->GeneratePart({}); !part.empty())
            seen.insert(part.substr(0, 2));
    EXPECT_TRUE(seen.count("\xC7H")) << "soft \xC7 lost its H";
    EXPECT_TRUE(seen.count("TH"));
}

} // namespace
