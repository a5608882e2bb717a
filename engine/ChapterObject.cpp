// Construction, destruction and the small helpers of the chapter object.
#include "KivoChapter.h"

#include <algorithm>

TKivoChapter::TKivoChapter(TKivoOwner* owner)
    : Templates(KivoMaxTemplates), TemplateWeights(KivoMaxTemplates, 0), Owner(owner)
{
    // One entry per per-load table until the first load replaces them.
    SizeModel(1);
}

TKivoChapter::~TKivoChapter()
{
    if (LogFile)
        std::fclose(LogFile);
}

bool TKivoChapter::IsConsonant(char c) const
{
    return Consonants.find(c) != std::string::npos;
}

bool TKivoChapter::IsVowel(char c) const
{
    return Vowels.find(c) != std::string::npos;
}

void TKivoChapter::AppendChar(std::string& s, char c) const
{
    s.push_back(c);
}

void TKivoChapter::AppendChar(TByteImage& image, char c) const
{
    image.push_back(static_cast<std::uint8_t>(c));
}

void TKivoChapter::RaiseGauge()
{
    if (Owner)
        Owner->SetGaugePosition(Owner->GaugePosition() + 1);
}

void TKivoChapter::SetGauge(int position)
{
    if (Owner)
        Owner->SetGaugePosition(position);
}

void TKivoChapter::ReleaseModel()
{
    Capacity = 0;
    StartPairFreq = {};
    EndPairFreq = {};
    StartPairs = {};
    EndPairs = {};
    EndPrev1 = {};
    EndPrev2 = {};
    for (int code = 0; code < KivoCodes; ++code) {
        ShapeFreq[code] = {};
        Shapes[code] = {};
    }
}

// Creates the per-load tables with `capacity` cleared entries each.
void TKivoChapter::SizeModel(int capacity)
{
    Capacity = capacity;
    StartPairFreq.assign(capacity, 0);
    EndPairFreq.assign(capacity, 0);
    StartPairs.assign(capacity, TElementPair{});
    EndPairs.assign(capacity, TElementPair{});
    EndPrev1.assign(capacity, {});
    EndPrev2.assign(capacity, {});
    for (int code = 0; code < KivoCodes; ++code) {
        ShapeFreq[code].assign(capacity, 0);
        Shapes[code].assign(capacity, std::string());
    }
}
