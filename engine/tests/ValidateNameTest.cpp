#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "KivoChapter.h"

namespace {

int LetterAt(char c) { return static_cast<int>(Letters.find(c)); }

class ValidateNameTest : public ::testing::Test {
protected:
    std::unique_ptr<TKivoChapter> Chapter = std::make_unique<TKivoChapter>(nullptr);

    // Generous limits: every letter may come back at distance 2 and take the whole part.
    void SetUp() override
    {
        Chapter->MinDist.fill(2);
        Chapter->MaxFreq.fill(100);
    }
    std::string Check(const std::string& part, int level) const { return Chapter->ValidateName(part, level); }
};

struct TCase {
    const char* part;
    int level;
    const char* expected;
};

TEST_F(ValidateNameTest, BadWordsAndFourLetterRepeats)
{
    const TCase cases[] = {
        {"BUTT", 0, "!BAD"},       {"BUTT", 3, "!BAD"},      {"BUTTS", 0, ""},
        {"KYRP\xC4", 0, "!BAD"},   {"KYRPA", 0, ""},         {"AAAAAA", 0, ""},
        {"AAAAAA", 1, "!REP"},     {"AAAAA", 1, ""},         {"KALAKALA", 1, ""},
        {"KALAKALAN", 1, "!REP"},  {"", 3, ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Check(c.part, c.level), c.expected) << c.part << " at " << c.level;
}

TEST_F(ValidateNameTest, FourLetterRepeatsInLongParts)
{
    // 200 pseudo-random letters, skipping any that would repeat a window.
    std::string part;
    std::set<std::string> windows;
    for (unsigned x = 1; part.size() < 200; x = x * 1103515245u + 12345u) {
        const char next = static_cast<char>('A' + (x >> 16) % 26);
        if (part.size() < 3 || windows.insert(part.substr(part.size() - 3) + next).second)
            part += next;
    }
    EXPECT_EQ(Check(part, 1), "");
    // The first window again at the very end forms no window of its own...
    EXPECT_EQ(Check(part + part.substr(0, 4), 1), "");
    // ...but one character later it does, however far from the first.
    EXPECT_EQ(Check(part + part.substr(0, 4) + "Q", 1), "!REP");
}

TEST_F(ValidateNameTest, DistanceCheckUsesTheNearestReturn)
{
    Chapter->MinDist[LetterAt('A')] = 3;
    EXPECT_EQ(Check("ANNA", 1), "");
    Chapter->MinDist[LetterAt('A')] = 4;
    EXPECT_EQ(Check("ANNA", 1), "!DIST/A");
    EXPECT_EQ(Check("ANNA", 0), "");
    // A letter that never came back in the samples fails at any distance of 2 or more.
    Chapter->MinDist[LetterAt('K')] = 255;
    EXPECT_EQ(Check("KAK", 1), "!DIST/K");
    EXPECT_EQ(Check("KK", 1), "");  // two characters never fail
    EXPECT_EQ(Check("KKA", 1), ""); // a doubled letter is not looked at
    // The leftmost position reports.
    Chapter->MinDist[LetterAt('B')] = 255;
    EXPECT_EQ(Check("BKBK", 1), "!DIST/B");
}

TEST_F(ValidateNameTest, FrequencyRoundsHalfUpAndSkipsSingleLetters)
{
    struct TShare {
        const char* part;
        char letter;
        int share;  // rounded percentage of the letter in the part
    };
    const TShare shares[] = {
        {"AAABCDEF", 'A', 38},                                   // 3 of 8 = 37.5
        {"AAB", 'A', 67},                                        // 2 of 3
        // 23 of 40 = 57.5; runs of three A keep every four-letter window distinct
        {"AAABAAACAAADAAAFAAAGAAAHAAAJAAKLMNPQRSTV", 'A', 58},
    };
    for (const TShare& s : shares) {
        const int x = LetterAt(s.letter);
        const std::string part = s.part;
        Chapter->MaxFreq[x] = s.share;
        EXPECT_EQ(Check(part, 2), "") << part;
        Chapter->MaxFreq[x] = s.share - 1;
        EXPECT_EQ(Check(part, 2), std::string("!FREQ/") + s.letter) << part;
        Chapter->MaxFreq[x] = 100;
    }
    Chapter->MaxFreq.fill(0);
    EXPECT_EQ(Check("ABC", 2), "");  // letters that occur once are never checked
    // Of several letters over their share, the one first in the letter table
    // reports (consonants before vowels), wherever it stands in the part.
    EXPECT_EQ(Check("AANN", 2), "!FREQ/N");
    EXPECT_EQ(Check("\xC4\xC4" "AA", 2), "!FREQ/A");
    Chapter->MaxFreq[LetterAt('N')] = 100;
    EXPECT_EQ(Check("AANN", 2), "!FREQ/A");
    // Spaces and hyphens are letters of the table but never fail.
    EXPECT_EQ(Check("A A-B-", 2), "!FREQ/A");
}

TEST_F(ValidateNameTest, LevelsSelectTheChecks)
{
    Chapter->MaxFreq[LetterAt('A')] = 10;
    for (int level : {2, 5, -1})
        EXPECT_EQ(Check("ABA", level), "!FREQ/A") << level;
    EXPECT_EQ(Check("ABA", 1), "");
    EXPECT_EQ(Check("ABA", 0), "");
    // Distance is checked before frequency.
    Chapter->MinDist[LetterAt('A')] = 5;
    EXPECT_EQ(Check("ABA", 2), "!DIST/A");
    // Among frequency failures the smallest Letters index reports: B before A.
    Chapter->MinDist.fill(2);
    Chapter->MaxFreq[LetterAt('B')] = 10;
    EXPECT_EQ(Check("ABAB", 2), "!FREQ/B");
}

TEST_F(ValidateNameTest, BytesOutsideTheLettersAreIgnoredSafely)
{
    Chapter->MinDist.fill(255);
    Chapter->MaxFreq.fill(0);
    EXPECT_EQ(Check("!#!#!", 2), "");
}

} // namespace
