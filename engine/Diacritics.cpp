// ApplyDiacritics and CapitalizeWord: the finishing of each word of a name.
#include "KivoChapter.h"

#include <string_view>

namespace {

struct TRunAccent {
    std::string_view run;
    char accent;
};

// Three-letter runs come first so that "AAA" is not taken as "AA" + "A".
constexpr TRunAccent RunAccents[] = {
    {"AAA", '\xC2'}, {"EEE", '\xCA'}, {"III", '\xCE'}, {"OOO", '\xD4'}, {"UUU", '\xDB'},
    {"AA", '\xC1'},  {"EE", '\xC9'},  {"II", '\xCD'},  {"OO", '\xD3'},  {"UU", '\xDA'},
    {"YY", '\xDD'},
};

bool StandsAt(const std::string& word, std::size_t i, std::string_view text)
{
    return word.compare(i, text.size(), text) == 0;
}

void AccentRunAt(std::string& word, std::size_t i)
{
    for (const TRunAccent& r : RunAccents) {
        if (StandsAt(word, i, r.run)) {
            word.replace(i, r.run.size(), 1, r.accent);
            return;
        }
    }
}

// E before A or O: at the start the second vowel takes the diaeresis,
// elsewhere the E does.
void DiaeresisAt(std::string& word, std::size_t i)
{
    if (!StandsAt(word, i, "EA") && !StandsAt(word, i, "EO"))
        return;
    if (i == 0)
        word[1] = word[1] == 'A' ? '\xC4' : '\xD6';
    else
        word[i] = '\xCB';
}

void Harmonize(std::string& word)
{
    constexpr std::string_view back = "AOU";
    constexpr std::string_view front = "\xC4\xD6\xDCY";
    for (char c : word) {
        if (back.find(c) != std::string_view::npos) {
            for (char& d : word) {
                if (d == '\xC4') d = 'A';
                else if (d == '\xD6') d = 'O';
                else if (d == '\xDC' || d == 'Y') d = 'U';
            }
            return;
        }
        if (front.find(c) != std::string_view::npos) {
            for (char& d : word) {
                if (d == 'A') d = '\xC4';
                else if (d == 'O') d = '\xD6';
                else if (d == 'U') d = 'Y';
            }
            return;
        }
    }
}

// The display case of one character: accented letters through their table
// partner, the rest through the code page's casing.
char LowerLetter(char c)
{
    const std::size_t k = UpperAccents.find(c);
    return Cp1252Lower(k == std::string::npos ? c : LowerAccents[k]);
}

char UpperLetter(char c)
{
    const std::size_t k = LowerAccents.find(c);
    return Cp1252Upper(k == std::string::npos ? c : UpperAccents[k]);
}

} // namespace

void TKivoChapter::ApplyDiacritics(std::string& word) const
{
    const bool runs = (PunctFlags & 1) != 0;
    const bool diaeresis = (PunctFlags & 2) != 0;
    if (runs || diaeresis) {
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (runs)
                AccentRunAt(word, i);
            if (diaeresis)
                DiaeresisAt(word, i);
        }
        if (diaeresis && !word.empty() && word.back() == 'E')
            word.back() = '\xCB';
    }
    if (PunctFlags & 4)
        Harmonize(word);
}

void TKivoChapter::CapitalizeWord(std::string& word) const
{
    if (word.empty())
        return;
    for (std::size_t p = 1; p < word.size(); ++p)
        word[p] = LowerLetter(word[p]);
    word[0] = Cp1252Upper(word[0]);
    // A hyphen raises the character after it, within the tail only.
    for (std::size_t p = 1; p + 1 < word.size(); ++p)
        if (word[p] == '-')
            word[p + 1] = UpperLetter(word[p + 1]);
}
