// The candidate lists of a position and their admission tests: kind, learned
// count at the column, initial letter, shape digit and the fit tables.
#include <algorithm>

#include "GeneratorWork.h"

namespace Generator {

namespace {

const std::string EmptyText;

int Clamp(int value, int high) { return std::clamp(value, 0, high); }

// Consonant class of the last character of an element's text.
int LastClass(const TPartWork& w, int n)
{
    const std::string& t = w.Text(n);
    return t.empty() ? ClassOf(0) : ClassOf(t.back());
}

bool PassesInitialLetter(const TPartWork& w, char first)
{
    return w.InitialLetter == '*' || (first != 0 && Cp1252Upper(first) == w.InitialLetter);
}

char First(std::string_view text) { return text.empty() ? 0 : text.front(); }

bool DigitCounts(char digit, long long length)
{
    return static_cast<int>(static_cast<unsigned char>(digit)) - '0' == length;
}

// The shape-digit rule: "0" stands for a multi vowel element, any other digit
// for the character count (a consonant element's counted with its specials).
bool FitsDigit(const TPartWork& w, int n, char digit)
{
    if (digit == 0)
        return false;
    const std::string& text = w.Text(n);
    if (w.IsVowelNumber(n)) {
        const bool multi = IsMultiVowel(text);
        return digit == '0' ? multi : !multi && DigitCounts(digit, static_cast<long long>(text.size()));
    }
    return DigitCounts(digit, w.ExpandedLength(text));
}

bool Flag(std::uint8_t value) { return value != 0; }

// End pair fit rows: what stood one and two places before the pair.
bool EndPairFits(const TPartWork& w, int g, int s)
{
    const auto& c = w.Chapter;
    if (g >= static_cast<int>(c.EndPrev1.size()) || g >= static_cast<int>(c.EndPrev2.size()))
        return false;
    const int before = w.Elements[s - 1];
    const int twoBefore = w.Elements[s - 2];
    if (w.IsVowelNumber(c.EndPairs[g].First)) {
        if (w.Fit >= 1 && !Flag(c.EndPrev1[g][100 + LastClass(w, before)]))
            return false;
        if (w.Fit >= 3 && !(w.IsVowelNumber(twoBefore) && Flag(c.EndPrev2[g][twoBefore])))
            return false;
    } else {
        if (w.Fit >= 1 && !(w.IsVowelNumber(before) && Flag(c.EndPrev1[g][before])))
            return false;
        if (w.Fit >= 2 && !Flag(c.EndPrev2[g][100 + LastClass(w, twoBefore)]))
            return false;
    }
    return true;
}

void LogPair(const TPartWork& w, const TElementPair& p)
{
    if (!w.Log)
        return;
    WriteLog(w.Log, w.Text(p.First));
    WriteLog(w.Log, w.Text(p.Second));
    WriteLog(w.Log, " ");
}

void LogElement(const TPartWork& w, int n)
{
    if (!w.Log)
        return;
    WriteLog(w.Log, w.Text(n));
    WriteLog(w.Log, " ");
}

bool OfKind(const TPartWork& w, int n, bool vowelPosition)
{
    return vowelPosition ? w.IsVowelNumber(n) : w.IsConsonantNumber(n);
}

} // namespace

TPartWork::TPartWork(const TKivoChapter& chapter)
    : Chapter(chapter),
      VowelCount(Clamp(chapter.VowelCount, 100)),
      ConsonantCount(Clamp(chapter.ConsonantCount, KivoConsonantRows)),
      StartPairCount(Clamp(chapter.StartPairCount,
                           static_cast<int>(std::min(chapter.StartPairs.size(), chapter.StartPairFreq.size())))),
      EndPairCount(Clamp(chapter.EndPairCount,
                         static_cast<int>(std::min(chapter.EndPairs.size(), chapter.EndPairFreq.size()))))
{
    Specials = std::clamp(chapter.SpecialCount, 0, KivoMaxSpecials);
    for (int j = 0; j < Specials; ++j) {
        const std::string& group = chapter.SpecialConsonants[j];
        // Digits inside a group are written out by the later steps only.
        const bool plain = std::none_of(group.begin(), group.end(), [&](char ch) { return ch > '0' + j && ch < '0' + Specials; });
        const std::string expanded = plain ? std::string() : ExpandSpecials(chapter, std::string(1, static_cast<char>('0' + j)));
        const std::string& text = plain ? group : expanded;
        DigitLength[j] = static_cast<long long>(text.size());
        DigitFirst[j] = text.empty() ? 0 : text.front();
    }
}

long long TPartWork::ExpandedLength(std::string_view text) const
{
    long long length = 0;
    for (char ch : text)
        length += ch >= '0' && ch < '0' + Specials ? DigitLength[ch - '0'] : 1;
    return length;
}

char TPartWork::ExpandedFirst(std::string_view text) const
{
    for (char ch : text) {
        if (!(ch >= '0' && ch < '0' + Specials))
            return ch;
        if (DigitLength[ch - '0'] > 0)
            return DigitFirst[ch - '0'];
    }
    return 0;
}

const std::string& TPartWork::Text(int n) const
{
    if (IsVowelNumber(n))
        return Chapter.VowelElements[n];
    if (IsConsonantNumber(n))
        return Chapter.ConsonantElements[n - 100];
    return EmptyText;
}

void StartPairList(const TPartWork& w, bool vowelPosition, std::vector<int>& list)
{
    const auto& c = w.Chapter;
    for (int i = 0; i < w.StartPairCount; ++i) {
        const TElementPair& p = c.StartPairs[i];
        if (!OfKind(w, p.First, vowelPosition) || !w.IsElement(p.Second))
            continue;
        // The first element is compared as stored: a special consonant by its digit.
        if (!PassesInitialLetter(w, First(w.Text(p.First))))
            continue;
        if (w.Structural && !(FitsDigit(w, p.First, w.ShapeDigit(0)) && FitsDigit(w, p.Second, w.ShapeDigit(1))))
            continue;
        list.push_back(i);
        LogPair(w, p);
    }
}

void EndPairList(const TPartWork& w, int s, bool vowelPosition, std::vector<int>& list)
{
    const auto& c = w.Chapter;
    for (int i = 0; i < w.EndPairCount; ++i) {
        const TElementPair& p = c.EndPairs[i];
        if (!OfKind(w, p.First, vowelPosition) || !w.IsElement(p.Second))
            continue;
        if (w.Structural) {
            if (!EndPairFits(w, i, s))
                continue;
            if (!FitsDigit(w, p.First, w.ShapeDigit(s)) || !FitsDigit(w, p.Second, w.ShapeDigit(s + 1)))
                continue;
        }
        list.push_back(i);
        LogPair(w, p);
    }
}

void ConsonantList(const TPartWork& w, int s, int column, std::vector<int>& list)
{
    const auto& c = w.Chapter;
    const int before = s >= 1 ? w.Elements[s - 1] : -1;
    const int twoBefore = s >= 2 ? w.Elements[s - 2] : -1;
    // After a multi vowel element the consonant must not repeat the class of
    // the consonant before it; that rule replaces the consonant-after-consonant test.
    const bool afterMulti =
        w.Structural && s >= 2 && w.ShapeDigit(s - 1) == '0' && w.IsVowelNumber(before) && IsMultiVowel(w.Text(before));
    for (int i = 0; i < w.ConsonantCount; ++i) {
        const int n = 100 + i;
        if (!w.AnyColumn && c.ConsonantPositions[i][column] < 1)
            continue;
        const std::string& text = c.ConsonantElements[i];
        if (s == 0 && !PassesInitialLetter(w, w.ExpandedFirst(text)))
            continue;
        const int first = ClassOf(text.empty() ? 0 : text.front());
        if (s >= 1 && w.Fit >= 1 && !(w.IsVowelNumber(before) && Flag(c.ConsAfterVowel[first][before])))
            continue;
        if (s >= 2) {
            if (afterMulti) {
                if (first == LastClass(w, twoBefore))
                    continue;
            } else if (w.Fit >= 2 && !Flag(c.ConsAfterCons[first][LastClass(w, twoBefore)])) {
                continue;
            }
        }
        // The shape test last: all tests must pass, and it is the dearest.
        if (w.Structural && !FitsDigit(w, n, w.ShapeDigit(s)))
            continue;
        list.push_back(i);
        LogElement(w, n);
    }
}

void VowelList(const TPartWork& w, int s, int column, std::vector<int>& list)
{
    const auto& c = w.Chapter;
    const int before = s >= 1 ? w.Elements[s - 1] : -1;
    const int twoBefore = s >= 2 ? w.Elements[s - 2] : -1;
    for (int i = 0; i < w.VowelCount; ++i) {
        if (!w.AnyColumn && c.VowelPositions[i][column] < 1)
            continue;
        if (s == 0 && !PassesInitialLetter(w, First(c.VowelElements[i])))
            continue;
        if (s >= 1 && w.Fit >= 1 && !Flag(c.VowelAfterCons[i][LastClass(w, before)]))
            continue;
        if (s >= 2 && w.Fit >= 3 && !(w.IsVowelNumber(twoBefore) && Flag(c.VowelAfterVowel[i][twoBefore])))
            continue;
        if (w.Structural && !FitsDigit(w, i, w.ShapeDigit(s)))
            continue;
        list.push_back(i);
        LogElement(w, i);
    }
}

long long ElementWeight(const TPartWork& w, int number, int column)
{
    const auto& row = w.IsVowelNumber(number) ? w.Chapter.VowelPositions[number]
                                              : w.Chapter.ConsonantPositions[number - 100];
    if (!w.AnyColumn)
        return row[column];
    long long sum = 0;
    for (int count : row)
        sum += std::max(count, 0);
    return sum;
}

} // namespace Generator
