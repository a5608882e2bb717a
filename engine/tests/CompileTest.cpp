// Compilation: letter statistics, element strings, elements, pairs,
// adjacency, shapes, position counts and Capacity.
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Returns c's position in the table; a missing character records a nonfatal failure naming it and
// yields 0, so the test continues with a valid index instead of a cast npos.
int IndexIn(const std::string& table, char c)
{
    const std::size_t at = table.find(c);
    EXPECT_NE(at, std::string::npos) << c;
    return at == std::string::npos ? 0 : static_cast<int>(at);
}
// Letter indexes the letter statistics arrays; Class gives the consonant class used as a column of
// the adjacency tables and in context slots.
int Letter(char c) { return IndexIn(Letters, c); }
int Class(char c) { return IndexIn(Consonants, c); }

template <typename Table>
std::vector<std::string> Texts(const Table& table, int count)
{
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(table[i]);
    return texts;
}
std::vector<std::string> Vowel(const TKivoChapter& c) { return Texts(c.VowelElements, c.VowelCount); }
std::vector<std::string> Consonant(const TKivoChapter& c) { return Texts(c.ConsonantElements, c.ConsonantCount); }
// Linear search for e among the chapter's vowel elements; an unknown element adds a failure and
// falls back to 0, as ConsonantRow does for consonants.
int VowelNumber(const TKivoChapter& c, const std::string& e)
{
    for (int v = 0; v < c.VowelCount; ++v)
        if (c.VowelElements[v] == e)
            return v;
    ADD_FAILURE() << "no vowel element " << e;
    return 0;
}
int ConsonantRow(const TKivoChapter& c, const std::string& e)
{
    for (int i = 0; i < c.ConsonantCount; ++i)
        if (c.ConsonantElements[i] == e)
            return i;
    ADD_FAILURE() << "no consonant element " << e;
    return 0;
}

// Load builds chapter text from names, GENOPT options and extra lines in the test's own scratch
// directory, expects it to load with ErrorText shown otherwise, and still returns the chapter.
class Compile : public ::testing::Test {
protected:
    TScratchDir Dir;
    std::unique_ptr<TKivoChapter> Load(const std::vector<std::string>& names, const std::string& genopt = "",
        const std::string& extra = "")
    {
        auto chapter = LoadText(Dir, MakeChapter(names, genopt, extra));
        EXPECT_TRUE(chapter->Loaded) << chapter->ErrorText;
        return chapter;
    }
};

} // namespace

// In Anna, A stands at 0 and 3, giving 3, while N only repeats at once and keeps 255; A and N each
// fill 2 of 4 letters, so 50, and the loop demands 0 at every other index up to 128.
TEST_F(Compile, LetterStatistics)
{
    auto anna = Load({"Anna"});
    EXPECT_EQ(anna->MinDist[Letter('A')], 3);
    EXPECT_EQ(anna->MinDist[Letter('N')], 255);
    EXPECT_EQ(anna->MaxFreq[Letter('A')], 50);
    EXPECT_EQ(anna->MaxFreq[Letter('N')], 50);
    for (int i = 0; i < 129; ++i)
        EXPECT_EQ(anna->MaxFreq[i], i == Letter('A') || i == Letter('N') ? 50 : 0) << i;
    EXPECT_EQ(Load({"Anne"})->MaxFreq[Letter('A')], 25);

    // Shares round half up: 23 of 40 gives 58, 1 of 8 gives 13; the largest wins.
    auto shares = Load({std::string(23, 'A') + std::string(17, 'B'), "BAAAAAAA"});
    // 7 of 8 in BAAAAAAA is 87.5, rounded to 88 and above 58; 17 of 40 is 42.5, rounded to 43 and
    // above 13.
    EXPECT_EQ(shares->MaxFreq[Letter('A')], 88);
    EXPECT_EQ(shares->MaxFreq[Letter('B')], 43);
    EXPECT_EQ(Load({"BAAAAAAA"})->MaxFreq[Letter('B')], 13);
    EXPECT_EQ(Load({std::string(23, 'A') + std::string(17, 'B')})->MaxFreq[Letter('A')], 58);
    // Spaces and hyphens count as letters; an immediate repeat is skipped.
    auto spaced = Load({"Abba Ab"});
    // One space in seven letters rounds to 14; B stands at 1, 2 and 6, and with the step 1 to 2
    // skipped, 2 to 6 gives 4; A at 0, 3 and 5 gives 2.
    EXPECT_EQ(spaced->MaxFreq[Letter(' ')], 14);
    EXPECT_EQ(spaced->MinDist[Letter('B')], 4);
    EXPECT_EQ(spaced->MinDist[Letter('A')], 2);
}

// Each case gives names, GENOPT options and extra chapter lines, then the vowel and consonant
// element strings expected in table order, written as the chapter stores them.
TEST_F(Compile, ElementStrings)
{
    struct Case {
        std::vector<std::string> names;
        std::string genopt, extra;
        std::vector<std::string> vowels, consonants;
    };
    const Case cases[] = {
        {{"Thor"}, "", "SPCCON \"soft\";", {"O"}, {"t", "R"}},
        {{"Thor"}, "", "", {"O"}, {"TH", "R"}},
        {{"Yara"}, "Y:CON", "", {"A"}, {"y", "R"}},
        {{"Yara"}, "Y:SEMI", "", {"A"}, {"y", "R"}},
        {{"Kyra"}, "Y:SEMI", "", {"Y", "A"}, {"K", "R"}},
        {{"Ray"}, "Y:SEMI", "", {"AY"}, {"R"}},
        {{"Quin"}, "U:SEMI", "", {"I"}, {"Qu", "N"}},
        {{"Qur"}, "U:SEMI", "", {"U"}, {"Q", "R"}},
        {{"Maqu"}, "U:SEMI", "", {"A", "U"}, {"M", "Q"}},
        {{"Tsatsa"}, "", "SPCCON \"<TS>\";", {"A"}, {"0"}},
        {{"Ashe"}, "", "SPCCON \"<s> soft\";", {"A", "E"}, {"0"}},       // a lower-case special matches a soft one
        {{"Ashe"}, "", "SPCCON \"<SH> soft\";", {"A", "E"}, {"s"}},      // SOFT has already taken SH
        {{"Ak0a"}, "", "SPCCON \"<K0>\";", {"A"}, {"0"}},                // a special holding a digit
        {{"R2a"}, "", "", {"A"}, {"R2"}},                                // digits are consonants
    };
    for (const Case& c : cases) {
        auto chapter = Load(c.names, c.genopt, c.extra);
        EXPECT_EQ(Vowel(*chapter), c.vowels) << c.names[0] << " " << c.genopt << c.extra;
        EXPECT_EQ(Consonant(*chapter), c.consonants) << c.names[0] << " " << c.genopt << c.extra;
    }
    // A name that becomes one element shows its element string.
    auto chapter = LoadText(Dir, MakeChapter({"Schtz"}, "", "SPCCON \"<SCH><TZ>\";"));
    EXPECT_EQ(chapter->ErrorText, "Too few elements in name #1 (01)");
}

// One name per case, with exactly one shape under the given structure code, counted once; a shape
// has one digit per element, so Anna as A, NN, A gives 121 and Thora without SOFT as TH, O, R, A
// gives 2111.
TEST_F(Compile, CodesShapesAndMulti)
{
    struct Case {
        std::string name, extra;
        int code;
        std::string shape;
    };
    const Case cases[] = {
        {"Alan", "SPCVOW \"multi\";", 1, "01"},
        {"Alan", "", 5, "1111"},
        {"La-ab", "SPCVOW \"multi\";", 2, "131"},
        {"Anna", "", 3, "121"},
        {"Maria", "", 4, "1112"},
        {"Ak0a", "SPCCON \"<K0>\";", 3, "121"},   // the special K0 counts with its full text
        {"Tsatsa", "SPCCON \"<TS>\";", 4, "2121"},
        {"Thora", "", 4, "2111"},                  // without SOFT TH is two letters
        {"Thora", "SPCCON \"soft\";", 4, "1111"},
        {"Quin", "", 2, "121"},
        {"Quin", "GENOPT \"U:SEMI\";", 2, "211"},
    };
    for (const Case& c : cases) {
        // rfind at 0 is a prefix test: the case whose extra text starts with GENOPT is loaded with
        // U:SEMI and no extra lines.
        auto chapter = c.extra.rfind("GENOPT", 0) == 0 ? Load({c.name}, "U:SEMI") : Load({c.name}, "", c.extra);
        EXPECT_EQ(chapter->StructureFreq[c.code], 1) << c.name << c.extra;
        ASSERT_EQ(chapter->ShapeCount[c.code], 1) << c.name << c.extra;
        EXPECT_EQ(chapter->Shapes[c.code][0], c.shape) << c.name << c.extra;
        EXPECT_EQ(chapter->ShapeFreq[c.code][0], 1) << c.name << c.extra;
    }
    // Under SOFT, Thora and Tora share the shape 1111, so its frequency sums all three names.
    auto soft = Load({"Thora", "Thora", "Tora"}, "", "SPCCON \"soft\";");
    ASSERT_EQ(soft->ShapeCount[4], 1);
    EXPECT_EQ(soft->Shapes[4][0], "1111");
    EXPECT_EQ(soft->ShapeFreq[4][0], 3);
}

// Anna and Ella give the same template, weight 2; the two-word Anne Marie gives 3 4, weight 1.
TEST_F(Compile, LearnedTemplates)
{
    auto chapter = Load({"Anna", "Anne Marie", "Ella"});
    ASSERT_EQ(chapter->TemplateCount, 2);
    EXPECT_EQ(chapter->Templates[0], "3");
    EXPECT_EQ(chapter->TemplateWeights[0], 2);
    EXPECT_EQ(chapter->Templates[1], "3 4");
    EXPECT_EQ(chapter->TemplateWeights[1], 1);
    // Separators are kept as written; listed templates are not learned over.
    auto listed = Load({"Anna-Maria  Ella"}, "", "TEMPLATES \"3:2\";");
    ASSERT_EQ(listed->TemplateCount, 1);
    EXPECT_EQ(listed->Templates[0], "3");
    auto learned = Load({"Anna-Maria  Ella"});
    EXPECT_EQ(learned->Templates[0], "3-4  3");
}

// The two cases differ only in column 1 of A, NN and R, which holds 2 without SHUFFLE and 1 with
// it.
TEST_F(Compile, PositionCounts)
{
    struct Row {
        std::string element;
        std::array<int, 4> counts;
    };
    struct Case {
        bool shuffle;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {false, {{"A", {1, 2, 0, 1}}, {"NN", {0, 2, 0, 0}}, {"R", {0, 2, 0, 0}}, {"M", {1, 0, 0, 0}}, {"IA", {0, 0, 0, 1}}}},
        {true, {{"A", {1, 1, 0, 1}}, {"NN", {0, 1, 0, 0}}, {"R", {0, 1, 0, 0}}, {"M", {1, 0, 0, 0}}, {"IA", {0, 0, 0, 1}}}},
    };
    for (const Case& c : cases) {
        auto chapter = Load({"Anna", "Maria"}, c.shuffle ? "SHUFFLE" : "");
        ASSERT_EQ(chapter->MaxElements, 4);
        for (const Row& row : c.rows) {
            const bool vowel = chapter->IsVowel(row.element[0]);
            const auto& counts = vowel ? chapter->VowelPositions[VowelNumber(*chapter, row.element)]
                                       : chapter->ConsonantPositions[ConsonantRow(*chapter, row.element)];
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(counts[col], row.counts[col]) << row.element << " column " << col << " shuffle " << c.shuffle;
        }
    }
    // A shorter word's middle is counted a second time, shifted right by s.
    auto shifted = Load({"Bobobobob", "Bob"});
    const int o = VowelNumber(*shifted, "O");
    // Bobobobob splits into nine one-letter elements, setting MaxElements to 9.
    EXPECT_EQ(shifted->MaxElements, 9);
    // "Bob": a = 1 and s = 3 put its two counts in columns 1 and 4.
    EXPECT_EQ(shifted->VowelPositions[o][1], 2 + 1);
    EXPECT_EQ(shifted->VowelPositions[o][2], 2);
    EXPECT_EQ(shifted->VowelPositions[o][4], 2 + 1);
}

// Pairs hold a vowel as its vowel number and a consonant as 100 plus its consonant row; Maria
// twice gives start (M, A) and end (R, IA), each with frequency 2, and Anna adds (A, NN) and (NN,
// A).
TEST_F(Compile, PairsAndContext)
{
    auto chapter = Load({"Maria", "Maria", "Anna"});
    const int m = 100 + ConsonantRow(*chapter, "M"), r = 100 + ConsonantRow(*chapter, "R");
    const int a = VowelNumber(*chapter, "A"), ia = VowelNumber(*chapter, "IA");
    const int nn = 100 + ConsonantRow(*chapter, "NN");
    ASSERT_EQ(chapter->StartPairCount, 2);
    EXPECT_EQ(chapter->StartPairs[0], (TElementPair{m, a}));
    EXPECT_EQ(chapter->StartPairFreq[0], 2);
    EXPECT_EQ(chapter->StartPairs[1], (TElementPair{a, nn}));
    ASSERT_EQ(chapter->EndPairCount, 2);
    EXPECT_EQ(chapter->EndPairs[0], (TElementPair{r, ia}));
    EXPECT_EQ(chapter->EndPairFreq[0], 2);
    // Before the end pair (R, IA) stands A, in slot a, and before that M, stored as 100 plus its
    // consonant class, not its row; every other slot stays 0.
    for (int slot = 0; slot < KivoContextSlots; ++slot) {
        EXPECT_EQ(chapter->EndPrev1[0][slot], slot == a ? 1 : 0) << slot;
        EXPECT_EQ(chapter->EndPrev2[0][slot], slot == 100 + Class('M') ? 1 : 0) << slot;
    }
    EXPECT_EQ(chapter->EndPrev1[1][a], 1); // A before (NN, A) in ANNA
    EXPECT_EQ(chapter->EndPrev2[1][a], 0);
}

// Tables are indexed later element first; ConsAfterCons and VowelAfterVowel count the same kind
// two elements on, e.g. R two after M in Maria and IA two after A.
TEST_F(Compile, Adjacency)
{
    auto chapter = Load({"Maria", "Anna"});
    const int a = VowelNumber(*chapter, "A"), ia = VowelNumber(*chapter, "IA");
    EXPECT_EQ(chapter->VowelAfterCons[a][Class('M')], 1);
    EXPECT_EQ(chapter->VowelAfterCons[ia][Class('R')], 1);
    EXPECT_EQ(chapter->VowelAfterCons[a][Class('N')], 1);
    EXPECT_EQ(chapter->VowelAfterCons[ia][Class('M')], 0);
    EXPECT_EQ(chapter->ConsAfterVowel[Class('R')][a], 1);
    EXPECT_EQ(chapter->ConsAfterVowel[Class('N')][a], 1);
    EXPECT_EQ(chapter->ConsAfterVowel[Class('M')][a], 0);
    EXPECT_EQ(chapter->ConsAfterCons[Class('R')][Class('M')], 1);
    EXPECT_EQ(chapter->VowelAfterVowel[ia][a], 1);
    EXPECT_EQ(chapter->VowelAfterVowel[a][a], 1); // ANNA

    // With MULTI, Balan becomes B, ALA, N; N two after B is still not counted in ConsAfterCons.
    auto multi = Load({"Balan"}, "", "SPCVOW \"MULTI\";");
    const int ala = VowelNumber(*multi, "ALA");
    EXPECT_EQ(multi->ConsAfterVowel[Class('N')][ala], 1);
    EXPECT_EQ(multi->ConsAfterCons[Class('N')][Class('B')], 0);
    EXPECT_EQ(multi->VowelAfterCons[ala][Class('B')], 1);
}

TEST_F(Compile, Capacity)
{
    std::vector<std::string> names(50, "Anna");
    EXPECT_EQ(Load(names)->Capacity, 256);
    names.resize(100, "Anna");
    EXPECT_EQ(Load(names)->Capacity, 300);
}

TEST_F(Compile, MoreWordsThanCapacityCountsOn)
{
    // One name of 400 words with 400 distinct start pairs: the bound grows.
    const std::string consonants = "BCDFGKLMNPRSTVZ";
    std::string name;
    // Word i is consonant i mod 15, consonant (i / 15) mod 15 and a vowel picked by i / 225: i = 0
    // gives BBA, i = 16 CCA, i = 225 BBE, so all 400 words and start pairs differ.
    for (int i = 0; i < 400; ++i) {
        name += (i ? " " : "");
        name += consonants[i % 15];
        name += consonants[(i / 15) % 15];
        name += "AEIOU"[(i / 225) % 5];
    }
    auto chapter = Load({name});
    EXPECT_EQ(chapter->StartPairCount, 400);
    EXPECT_GE(chapter->Capacity, 400);
    EXPECT_EQ(chapter->StructureFreq[0], 400);
}
