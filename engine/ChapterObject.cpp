// Construction, destruction and the small helpers of the chapter object.
#include "KivoChapter.h"
#include "GeneratorWork.h"

#include <algorithm>

TKivoChapter::TKivoChapter(TKivoOwner* owner)
    : Templates(KivoMaxTemplates), TemplateWeights(KivoMaxTemplates, 0), Owner(owner)
{
    // One entry per per-load table until the first load replaces them.
    SizeModel(1, 1);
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
    GeneratorIndex.reset();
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

// Raises Capacity to the largest table of the model: a chapter with more
// words than three per name may hold more pairs or shapes than its names
// promise. The compile and the compiled chapter end with the same bound.
void TKivoChapter::FitCapacityToModel()
{
    Capacity = std::max({Capacity, StartPairCount, EndPairCount,
                         *std::max_element(ShapeCount.begin(), ShapeCount.end())});
}

// Sets Capacity and starts the per-load tables with `entries` cleared entries
// each. The tables then grow with the model, never past Capacity.
void TKivoChapter::SizeModel(int capacity, int entries)
{
    GeneratorIndex.reset();
    Capacity = capacity;
    StartPairFreq.assign(entries, 0);
    EndPairFreq.assign(entries, 0);
    StartPairs.assign(entries, TElementPair{});
    EndPairs.assign(entries, TElementPair{});
    EndPrev1.assign(entries, {});
    EndPrev2.assign(entries, {});
    for (int code = 0; code < KivoCodes; ++code) {
        ShapeFreq[code].assign(entries, 0);
        Shapes[code].assign(entries, std::string());
    }
}
