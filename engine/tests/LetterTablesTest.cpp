// Letter tables, Windows-1252 casing and the new chapter object.
#include "TestSupport.h"

#include <gtest/gtest.h>

// Besides the sizes, the test pins 'B' to index 0 and 'A' to 63. It pins apostrophe, space and
// hyphen to 125, 126 and 127.
TEST(LetterTables, SizesAndPositions)
{
    EXPECT_EQ(Consonants.size(), 63u);
    EXPECT_EQ(Vowels.size(), 63u);
    ASSERT_EQ(Letters.size(), 128u);
    EXPECT_EQ(Letters[0], 'B');
    EXPECT_EQ(Letters[63], 'A');
    EXPECT_EQ(Letters[125], '\'');
    EXPECT_EQ(Letters[126], ' ');
    EXPECT_EQ(Letters[127], '-');
    // Every letter stands once: a letter index is unambiguous.
    for (std::size_t i = 0; i < Letters.size(); ++i)
        EXPECT_EQ(Letters.find(Letters[i]), i) << i;
    EXPECT_EQ(BadWords[19], "Kyrp\xE4");
}

TEST(LetterTables, AccentsArePartnersByPosition)
{
    ASSERT_EQ(UpperAccents.size(), 33u);
    ASSERT_EQ(LowerAccents.size(), 33u);
    // Each accent must map to its partner at the same index in both directions, so either string
    // finds the other's partner by position.
    for (std::size_t i = 0; i < UpperAccents.size(); ++i) {
        EXPECT_EQ(Cp1252Lower(UpperAccents[i]), LowerAccents[i]) << i;
        EXPECT_EQ(Cp1252Upper(LowerAccents[i]), UpperAccents[i]) << i;
    }
    EXPECT_EQ(UpperAccents.find('\x9F'), LowerAccents.find('\xFF'));
    EXPECT_EQ(UpperAccents.find('\x8C'), LowerAccents.find('\x9C'));
    EXPECT_EQ(UpperAccents.find('\x8A'), LowerAccents.find('\x9A'));
}

TEST(Cp1252, CasingOfSingleBytes)
{
    struct Case { char lower, upper; };
    const Case partners[] = {{'a', 'A'}, {'z', 'Z'}, {'\xFF', '\x9F'}, {'\x9A', '\x8A'}, {'\x9C', '\x8C'},
                             {'\x9E', '\x8E'}, {'\xE4', '\xC4'}, {'\xFE', '\xDE'}, {'\xE0', '\xC0'}};
    for (const Case& c : partners) {
        EXPECT_EQ(Cp1252Upper(c.lower), c.upper);
        EXPECT_EQ(Cp1252Lower(c.upper), c.lower);
    }
    // No partner: ß, µ, the multiplication and division signs, digits, punctuation.
    for (char c : {'\xDF', '\xB5', '\xD7', '\xF7', '7', '\'', '-', ' ', '\0'}) {
        EXPECT_EQ(Cp1252Upper(c), c);
        EXPECT_EQ(Cp1252Lower(c), c);
    }
    // A whole string is raised byte by byte, accented bytes included.
    EXPECT_EQ(Cp1252UpperString("bj\xF6rn"), "BJ\xD6RN");
}

// Y and U are consonants in lower case and vowels in upper case, so the class goes by the byte,
// not by the letter. The hyphen is neither.
TEST(ChapterObject, Classification)
{
    auto c = NewChapter();
    for (char ch : {'y', 'u', '\xDF', '7', 'b'})
        EXPECT_TRUE(c->IsConsonant(ch)) << ch;
    for (char ch : {'Y', 'U', 'A', ' ', '-'})
        EXPECT_FALSE(c->IsConsonant(ch)) << ch;
    for (char ch : {'Y', 'U', '\x9F', '\x9C', '\''})
        EXPECT_TRUE(c->IsVowel(ch)) << ch;
    for (char ch : {'a', 'y', 'u', '-'})
        EXPECT_FALSE(c->IsVowel(ch)) << ch;
}

// A fresh object already holds one slot in each table checked here. Constructing it with an owner
// sets no gauge position.
TEST(ChapterObject, NewObjectIsNotLoaded)
{
    TTestOwner owner;
    auto c = NewChapter(&owner);
    EXPECT_FALSE(c->Loaded);
    EXPECT_EQ(c->ErrorText, "");
    EXPECT_EQ(c->Capacity, 1);
    EXPECT_EQ(c->StartPairs.size(), 1u);
    EXPECT_EQ(c->Shapes[63].size(), 1u);
    EXPECT_EQ(c->Owner, &owner);
    EXPECT_TRUE(owner.Trace.empty());
}

TEST(ChapterObject, AppendCharKeepsEveryByte)
{
    auto c = NewChapter();
    std::string s = "AB";
    // A NUL must grow the string rather than end it. In the image, 0xFF must land as 255, not
    // sign-extended.
    c->AppendChar(s, '\0');
    EXPECT_EQ(s.size(), 3u);
    TByteImage image;
    c->AppendChar(image, '\xFF');
    ASSERT_EQ(image.size(), 1u);
    EXPECT_EQ(image[0], 0xFF);
}
