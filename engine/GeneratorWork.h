#pragma once
// Working data of one GeneratePart call, shared by the position loop
// (GeneratePart.cpp) and the candidate lists (Candidates.cpp).
//
// The model is read through clamped counts and checked element numbers, so a
// damaged compiled chapter can make a part fail but never makes the
// generator read outside its tables.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "KivoChapter.h"

namespace Generator {

// Longest text a special-consonant expansion may reach. Groups may hold
// digits, which expand again, so a hostile chapter could otherwise grow an
// element's text geometrically.
inline constexpr std::size_t MaxExpandedLength = 4096;

// Most elements a part can have: code 63 gives 33.
inline constexpr int MaxPartElements = KivoCodes / 2 + 2;

// What the candidate lists need of the model's elements and pairs, worked
// out once per model: the tests of a candidate become table lookups, and the
// candidates of a column or of a pair of shape digits are found without
// looking at the others. Every list keeps ascending index order.
struct TIndex {
    // Per element number (vowel elements from 0, consonant elements from 100):
    std::vector<int> Fits;                  // the shape digit the element fits, -1 for none
    std::vector<std::uint8_t> FirstClass;   // consonant class of the first character as stored
    std::vector<std::uint8_t> LastClass;    // and of the last
    std::vector<char> Letter;               // upper-cased first letter (specials written out), 0 for none
    std::vector<char> StoredLetter;         // upper-cased first character as stored, 0 for none

    // The elements of one kind with a count at a column (the last entry:
    // any column), in index order and ordered by the digit they fit.
    struct TColumn {
        std::vector<int> All;
        std::vector<std::pair<int, int>> ByFits;  // (digit, index)
    };
    std::array<TColumn, KivoColumns + 1> VowelColumns, ConsonantColumns;

    // Pairs of two existing elements by the kind of their first element
    // (0 consonant, 1 vowel), in index order and ordered by the digits both fit.
    struct TPairs {
        std::array<std::vector<int>, 2> ByKind;
        std::array<std::vector<std::pair<int, int>>, 2> ByFits;  // (256 * digit + digit, index)
    };
    TPairs Starts, Ends;

    // End pairs under Structural, as sets of pair indexes (one bit each): by
    // kind and shape digits (only pairs with their context rows), and per
    // context slot the pairs whose EndPrev1 or EndPrev2 row holds it. The
    // candidates are the intersection of the sets the fit level asks for.
    using TPairSet = std::vector<std::uint64_t>;
    std::array<std::vector<std::pair<int, TPairSet>>, 2> EndSetsByFits;  // (256 * digit + digit, set), by key
    std::array<TPairSet, KivoContextSlots> EndPrev1Sets, EndPrev2Sets;
};

struct TPartWork {
    const TKivoChapter& Chapter;
    int VowelCount;       // clamped to the vowel numbers 0 to 99 and the table
    int ConsonantCount;   // clamped to the table
    int StartPairCount;   // clamped to the per-load tables
    int EndPairCount;

    int Structure = 0;
    int Count = 0;        // elements of the part
    int Split = 1;
    int Fit = 0;          // effective fit level, 0 to 3
    bool Structural = false;
    bool Statistical = false;
    bool Prefixes = false;
    bool Suffixes = false;
    char InitialLetter = '*';  // '*' also once the letter test is dropped
    bool AnyColumn = false;    // position counts no longer hold candidates back
    std::string_view Shape;    // the part's shape, with Structural
    std::FILE* Log = nullptr;  // the open generation log, when logging
    std::array<int, MaxPartElements> Elements{};
    const TIndex* Index = nullptr;  // the chapter's, made on first use

    explicit TPartWork(const TKivoChapter& chapter);

    bool IsVowelNumber(int n) const { return n >= 0 && n < VowelCount; }
    bool IsConsonantNumber(int n) const { return n >= 100 && n - 100 < ConsonantCount; }
    bool IsElement(int n) const { return IsVowelNumber(n) || IsConsonantNumber(n); }
    // The element's text as stored ("" for a number that names no element).
    const std::string& Text(int n) const;
    // The shape digit of position s, 0 when the shape has none there.
    char ShapeDigit(int s) const { return s >= 0 && s < static_cast<int>(Shape.size()) ? Shape[s] : 0; }
    // Length and first character of a text with its special consonants
    // written out, without writing them out.
    long long ExpandedLength(std::string_view text) const;
    char ExpandedFirst(std::string_view text) const;

private:
    // What each special-consonant digit becomes: expansion works character
    // by character, so a text's expansion is that of its characters in a row.
    std::array<long long, KivoMaxSpecials> DigitLength{};
    std::array<char, KivoMaxSpecials> DigitFirst{};
    int Specials = 0;
};

void WriteLog(std::FILE* log, std::string_view text);

// Consonant class of a byte: its index in Consonants, 63 (a row no consonant
// uses) for any other byte, so a table lookup always stays in range.
int ClassOf(char c);

// The text with every special-consonant digit j written out, j from 0 on.
std::string ExpandSpecials(const TKivoChapter& chapter, std::string_view text);

// A vowel element of three characters whose middle one is a consonant.
bool IsMultiVowel(std::string_view text);

// The candidate lists of one position, in ascending index order. Each
// admitted candidate is logged as it is admitted.
void StartPairList(const TPartWork& w, bool vowelPosition, std::vector<int>& list);
void EndPairList(const TPartWork& w, int s, bool vowelPosition, std::vector<int>& list);
void ConsonantList(const TPartWork& w, int s, int column, std::vector<int>& list);
void VowelList(const TPartWork& w, int s, int column, std::vector<int>& list);

// The column of the position tables that position s of a part reads.
int ColumnOf(const TKivoChapter& chapter, int count, int split, int s);

// The finished part of the filled positions, upper case.
std::string Assemble(const TPartWork& w);

// Weight of a consonant or vowel element for a weighted choice at a column.
long long ElementWeight(const TPartWork& w, int number, int column);

} // namespace Generator
