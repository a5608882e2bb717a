/*
 * Table-driven tests for two TKivoChapter methods that rewrite a word in place: ApplyDiacritics,
 * whose output depends on the bits set in PunctFlags, and CapitalizeWord, which turns a stored
 * upper-case word into display case. A chapter made with no owner is enough for both.
 */
#include <gtest/gtest.h>

#include <memory>

#include "KivoChapter.h"

namespace {

// Shared by both tests; in the CapitalizeWord table flags is always 0 and is never handed to the
// chapter.
struct TCase {
    int flags;
    const char* in;
    const char* out;
};

TEST(ApplyDiacritics, AccentRulesByFlag)
{
    const TCase cases[] = {
        // vowel runs
        {1, "AAAA", "\xC2" "A"}, {1, "AAAAA", "\xC2\xC1"}, {1, "AAAAAA", "\xC2\xC2"},
        {1, "YYY", "\xDD" "Y"}, {1, "KOOL", "K\xD3L"}, {1, "a\xC1\xC1", "a\xC1\xC1"},
        // diaeresis
        {2, "EAST", "E\xC4ST"}, {2, "KEA", "K\xCB" "A"}, {2, "KEO", "K\xCBO"}, {2, "EAE", "E\xC4\xCB"},
        {2, "EE", "E\xCB"}, {2, "E", "\xCB"},
        // both
        {3, "KEAA", "K\xCB\xC1"}, {3, "EE", "\xC9"},
        // harmony
        {4, "KALEV\xC4", "KALEVA"}, {4, "P\xC4IVA", "P\xC4IV\xC4"}, {4, "YRJO", "YRJ\xD6"}, {4, "LUMY", "LUMU"},
        {4, "KELI", "KELI"},
        {6, "EAVA", "E\xC4V\xC4"},
        {0, "AAAEA", "AAAEA"}, {7, "", ""},
    };
    auto chapter = std::make_unique<TKivoChapter>(nullptr);
    for (const TCase& c : cases) {
        // One chapter serves every case, so PunctFlags must be set each time. Flags 0 leave a word
        // unchanged, and an empty word stays empty even with all three bits.
        chapter->PunctFlags = c.flags;
        std::string word = c.in;
        chapter->ApplyDiacritics(word);
        EXPECT_EQ(word, c.out) << c.in << " with " << c.flags;
    }
}

TEST(CapitalizeWord, DisplayCase)
{
    const TCase cases[] = {
        {0, "K\xCB\xC1", "K\xEB\xE1"}, {0, "\xC9LAN", "\xC9lan"}, {0, "A", "A"},
        {0, "JEAN-PIERRE", "Jean-Pierre"}, {0, "A-\xC9" "B", "A-\xC9" "b"}, {0, "-AB", "-ab"},
        {0, "AB-", "Ab-"}, {0, "", ""}, {0, "\xFF\x9F", "\x9F\xFF"}, {0, "ATH\xC7", "Ath\xE7"},
    };
    auto chapter = std::make_unique<TKivoChapter>(nullptr);
    for (const TCase& c : cases) {
        std::string word = c.in;
        chapter->CapitalizeWord(word);
        EXPECT_EQ(word, c.out) << c.in;
    }
}

} // namespace
