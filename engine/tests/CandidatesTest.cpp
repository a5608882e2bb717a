#include <algorithm>

#include "GenerationFixture.h"
#include "GeneratorWork.h"

namespace {

using Generator::TPartWork;

// The element number of a text (vowel elements first).
int Num(const TKivoChapter& c, const std::string& text)
{
    for (int v = 0; v < c.VowelCount; ++v)
        if (c.VowelElements[v] == text)
            return v;
    for (int k = 0; k < c.ConsonantCount; ++k)
        if (c.ConsonantElements[k] == text)
            return 100 + k;
    ADD_FAILURE() << "no element " << text;
    return -1;
}

struct TSetup {
    int fit = 0;
    bool structural = false;
    std::string_view shape;  // literals: the work keeps a view of it
    char letter = '*';
    std::vector<std::string> elements;  // the positions before the one being filled
};

TPartWork MakeWork(const TKivoChapter& c, const TSetup& s, int count)
{
    TPartWork w(c);
    w.Count = count;
    w.Fit = s.fit;
    w.Structural = s.structural;
    w.Shape = s.shape;
    w.InitialLetter = s.letter;
    for (std::size_t i = 0; i < s.elements.size(); ++i)
        w.Elements[i] = Num(c, s.elements[i]);
    return w;
}

std::vector<std::string> ElementTexts(const TPartWork& w, const std::vector<int>& list, int base)
{
    std::vector<std::string> out;
    for (int i : list)
        out.push_back(w.Text(base + i));
    return out;
}

std::vector<std::string> PairTexts(const TPartWork& w, const std::vector<TElementPair>& pairs, const std::vector<int>& list)
{
    std::vector<std::string> out;
    for (int i : list)
        out.push_back(w.Text(pairs[i].First) + "." + w.Text(pairs[i].Second));
    return out;
}

using Texts = std::vector<std::string>;

// BAKO and DEMU: B, D in column 0; A, E, K, M in column 1; O, U in column 3.
class CandidatesTest : public GenerationTest {
protected:
    std::unique_ptr<TKivoChapter> C;
    void SetUp() override
    {
        GenerationTest::SetUp();
        C = Load({"Bako", "Demu"});
    }
};

TEST_F(CandidatesTest, ConsonantElementsByFitLevelAndShape)
{
    struct TCase {
        TSetup setup;
        Texts expected;
    };
    const TCase cases[] = {
        {{0, false, "", '*', {"B", "A"}}, {"K", "M"}},
        {{1, false, "", '*', {"B", "A"}}, {"K"}},         // consonant after the vowel
        {{2, false, "", '*', {"B", "A"}}, {"K"}},         // and two places after B
        {{2, false, "", '*', {"D", "A"}}, {}},            // K never stood two after D
        {{1, false, "", '*', {"D", "E"}}, {"M"}},
        {{0, true, "1111", '*', {"B", "A"}}, {"K", "M"}},
        {{0, true, "1121", '*', {"B", "A"}}, {}},         // the shape asks for two letters
    };
    for (const TCase& c : cases) {
        TPartWork w = MakeWork(*C, c.setup, 4);
        std::vector<int> list;
        Generator::ConsonantList(w, 2, 1, list);
        EXPECT_EQ(ElementTexts(w, list, 100), c.expected) << c.setup.elements[0] << c.setup.elements[1] << " fit " << c.setup.fit;
    }
}

TEST_F(CandidatesTest, VowelElementsByFitLevelAndColumn)
{
    struct TCase {
        TSetup setup;
        int column;
        Texts expected;
    };
    const TCase cases[] = {
        {{0, false, "", '*', {"B", "A", "K"}}, 3, {"O", "U"}},
        {{1, false, "", '*', {"B", "A", "K"}}, 3, {"O"}},   // vowel after K
        {{3, false, "", '*', {"B", "A", "K"}}, 3, {"O"}},   // and two places after A
        {{3, false, "", '*', {"B", "E", "K"}}, 3, {}},      // O never stood two after E
        {{2, false, "", '*', {"B", "E", "K"}}, 3, {"O"}},   // level 2 adds no vowel test
        {{0, false, "", '*', {"B", "A", "K"}}, 1, {"A", "E"}},  // counts at other columns do not count
    };
    for (const TCase& c : cases) {
        TPartWork w = MakeWork(*C, c.setup, 4);
        std::vector<int> list;
        Generator::VowelList(w, 3, c.column, list);
        EXPECT_EQ(ElementTexts(w, list, 0), c.expected) << "fit " << c.setup.fit << " column " << c.column;
    }
}

TEST_F(CandidatesTest, EndPairsUseShapeAndContextRowsOnlyWithStructural)
{
    struct TCase {
        TSetup setup;
        bool vowelPosition;
        Texts expected;
    };
    const TCase cases[] = {
        {{3, false, "", '*', {"D", "A"}}, false, {"K.O", "M.U"}},
        {{0, true, "1111", '*', {"D", "A"}}, false, {"K.O", "M.U"}},
        {{1, true, "1111", '*', {"B", "A"}}, false, {"K.O"}},  // one place before: A
        {{2, true, "1111", '*', {"D", "A"}}, false, {}},       // two places before K.O stood B
        {{2, true, "1111", '*', {"B", "A"}}, false, {"K.O"}},
        {{0, true, "1112", '*', {"B", "A"}}, false, {}},
        {{0, false, "", '*', {"B", "A"}}, true, {}},           // pairs of the other kind
    };
    for (const TCase& c : cases) {
        TPartWork w = MakeWork(*C, c.setup, 4);
        std::vector<int> list;
        Generator::EndPairList(w, 2, c.vowelPosition, list);
        EXPECT_EQ(PairTexts(w, C->EndPairs, list), c.expected) << "fit " << c.setup.fit << " " << c.setup.shape;
    }
}

TEST_F(CandidatesTest, StartPairsTestKindLetterAndShapeButNoFit)
{
    struct TCase {
        TSetup setup;
        bool vowelPosition;
        Texts expected;
    };
    const TCase cases[] = {
        {{3, false, "", '*', {}}, false, {"B.A", "D.E"}},
        {{3, false, "", 'D', {}}, false, {"D.E"}},
        {{0, true, "1111", '*', {}}, false, {"B.A", "D.E"}},
        {{0, true, "2111", '*', {}}, false, {}},
        {{0, false, "", '*', {}}, true, {}},
    };
    for (const TCase& c : cases) {
        TPartWork w = MakeWork(*C, c.setup, 6);
        std::vector<int> list;
        Generator::StartPairList(w, c.vowelPosition, list);
        EXPECT_EQ(PairTexts(w, C->StartPairs, list), c.expected) << c.setup.letter << " " << c.setup.shape;
    }
}

TEST_F(GenerationTest, SpecialConsonantsAreExpandedForSingleElementsOnly)
{
    auto c = Load({"Schal", "Bako"}, "", "SPCCON \"<SCH>\";\r\n");
    ASSERT_EQ(c->ConsonantElements[0], "0");
    struct TCase {
        char letter;
        Texts singles;
        Texts pairs;
    };
    const TCase cases[] = {
        {'S', {"0"}, {}},       // the single element reads as SCH, the pair by its digit
        {'0', {}, {"0.A"}},
        {'B', {"B"}, {"B.A"}},
    };
    for (const TCase& k : cases) {
        TPartWork w = MakeWork(*c, {0, false, "", k.letter, {}}, 6);
        std::vector<int> singles, pairs;
        Generator::ConsonantList(w, 0, 0, singles);
        Generator::StartPairList(w, false, pairs);
        EXPECT_EQ(ElementTexts(w, singles, 100), k.singles) << k.letter;
        EXPECT_EQ(PairTexts(w, c->StartPairs, pairs), k.pairs) << k.letter;
    }
    // The shape digit counts the written-out letters.
    for (auto [shape, expected] : {std::pair{"3", Texts{"0"}}, std::pair{"1", Texts{"B"}}}) {
        TPartWork w = MakeWork(*c, {0, true, shape, '*', {}}, 2);
        std::vector<int> list;
        Generator::ConsonantList(w, 0, 0, list);
        EXPECT_EQ(ElementTexts(w, list, 100), expected) << shape;
    }
}

TEST_F(GenerationTest, MultiVowelElementsAndTheRuleAfterThem)
{
    // ALA and AIE are three-letter vowel elements; only ALA has a consonant inside.
    auto c = Load({"Alan", "Balan", "Daien", "Nalan"}, "", "SPCVOW \"multi\";\r\n");
    struct TVowelCase {
        bool structural;
        std::string shape;
        Texts expected;
    };
    const TVowelCase vowels[] = {
        {true, "101", {"ALA"}},  // "0" admits only multi elements
        {true, "131", {"AIE"}},  // and "3" never one
        {false, "", {"ALA", "AIE"}},
    };
    for (const TVowelCase& k : vowels) {
        TPartWork w = MakeWork(*c, {0, k.structural, k.shape, '*', {"B"}}, 3);
        std::vector<int> list;
        Generator::VowelList(w, 1, 1, list);
        EXPECT_EQ(ElementTexts(w, list, 0), k.expected) << k.shape;
    }
    struct TConsCase {
        TSetup setup;
        Texts expected;
    };
    const TConsCase consonants[] = {
        {{0, true, "101", '*', {"N", "ALA"}}, {}},     // N may not follow N across ALA, even at fit 0
        {{0, false, "", '*', {"N", "ALA"}}, {"N"}},   // without a shape there is no multi rule
        {{2, true, "101", '*', {"B", "ALA"}}, {"N"}}, // the rule replaces the two-places test
        {{2, false, "", '*', {"B", "ALA"}}, {}},      // which compilation never sets across ALA
    };
    for (const TConsCase& k : consonants) {
        TPartWork w = MakeWork(*c, k.setup, 3);
        std::vector<int> list;
        Generator::ConsonantList(w, 2, 2, list);
        EXPECT_EQ(ElementTexts(w, list, 100), k.expected) << k.setup.elements[0] << " fit " << k.setup.fit;
    }
}

TEST_F(GenerationTest, AdmittedCandidatesAreLoggedInIndexOrder)
{
    auto c = Load({"Bako", "Demu"});
    TPartWork w = MakeWork(*c, {0, false, "", '*', {"B", "A"}}, 4);
    w.Log = std::fopen(LogPath().c_str(), "wb");
    std::vector<int> list;
    Generator::ConsonantList(w, 2, 1, list);
    Generator::EndPairList(w, 2, false, list);
    std::fclose(w.Log);
    EXPECT_EQ(Log(), "K M KO MU ");
}

} // namespace
