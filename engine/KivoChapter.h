// TKivoChapter: one loaded chapter of sample names and everything made from it.
//
// Contract for users of the engine:
// - Construct with an owner (may be nullptr: no progress is reported and the
//   generation log goes to the current directory). A new object is cheap: its
//   large tables are made as a load fills them. It still holds some
//   kilobytes: create it on the free store.
// - LoadChapter(path) takes a chapter file ("*.kvo", plain or scrambled) or a
//   compiled chapter ("*.qch"). It never throws. Afterwards either Loaded is
//   true and ErrorText is "", or Loaded is false and ErrorText holds the
//   message. Either way the history ring is empty and the object can be loaded
//   again. The owner's gauge is raised from 1 to 16 while the load works.
// - ComposeName(options) only while Loaded is true; GetHistoryName(i) anytime.
//   After a call with WriteLog set, LogWritten tells whether "!kvo_log.txt" now
//   holds that very name's whole log; when it is false the file there (if any)
//   is an older log or a cut-off one, and must not be shown as this name's.
// - All strings are raw Windows-1252 bytes. Inside the engine a name is upper
//   case; a lower-case consonant stands for that consonant followed by "H",
//   lower-case y and u are consonant forms of Y and U, a digit d stands for
//   special consonant d.
// - Members are public and read directly by the main window; only the engine
//   writes them.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Cp1252.h"
#include "KivoOwner.h"
#include "LetterTables.h"
#include "ModelRows.h"

// The options of one generation request.
struct GenerationOptions {
    int FitLevel = 0;          // 0 to 3
    int ValLevel = 0;          // the chapter's ValLevel
    bool Structural = false;
    bool Statistical = false;
    bool Prefixes = false;
    bool Suffixes = false;
    char InitialLetter = '*';  // '*' for any
    bool WriteLog = false;
};

// Two element numbers: below 100 a vowel element, from 100 a consonant element.
struct TElementPair {
    int First = 0;
    int Second = 0;
    bool operator==(const TElementPair&) const = default;
};

namespace Generator {
struct TIndex;
struct TPartWork;
}

// Raw bytes of a compiled chapter.
using TByteImage = std::vector<std::uint8_t>;

// Sizes of the fixed tables.
inline constexpr int KivoMaxTemplates = 256;     // listed templates; learned ones may grow past it
inline constexpr int KivoHistorySize = 100;
inline constexpr int KivoMaxSpecials = 10;
inline constexpr int KivoVowelRows = 512;
inline constexpr int KivoConsonantRows = 1024;
inline constexpr int KivoColumns = 32;
inline constexpr int KivoCodes = 64;
inline constexpr int KivoClasses = 64;
inline constexpr int KivoLetterStats = 129;
inline constexpr int KivoContextSlots = 164;
inline constexpr int KivoHeaderSize = 2048;

class TKivoChapter {
public:
    explicit TKivoChapter(TKivoOwner* owner);
    ~TKivoChapter();
    TKivoChapter(const TKivoChapter&) = delete;
    TKivoChapter& operator=(const TKivoChapter&) = delete;

    // ---- Members, in declaration order ----
    bool Loaded = false;
    bool Scrambled = false;
    std::string ErrorText;
    std::string Title;          // at most 64
    std::string Line1;          // at most 64
    std::string Line2;          // at most 64
    std::string Author;         // at most 64
    std::string Date;           // at most 64
    std::string Topic;          // at most 16; "0" for none
    int NameCount = 0;
    int Capacity = 1;           // bound of every per-load table
    int VowelCount = 0;         // at most 99
    int ConsonantCount = 0;     // at most 1023
    bool StructGen = false;
    bool StatGen = false;
    bool Shuffle = false;
    bool Prefix = false;
    bool Suffix = false;
    int FitLevel = 0;
    int ValLevel = 0;
    int PunctFlags = 0;         // 0 to 7
    std::string InitialLetters;
    int TemplateCount = 0;      // 1 or more once loaded
    // At least KivoMaxTemplates entries; templates learned from the names may
    // make them longer (the cache then uses its wide format).
    std::vector<std::string> Templates;
    std::vector<int> TemplateWeights;
    std::array<std::string, KivoHistorySize> History;
    int HistoryPos = 0;         // next ring entry to write
    int HistoryCount = 0;       // valid ring entries
    int SpecialCount = 0;       // 0 to 10
    std::array<std::string, KivoMaxSpecials> SpecialConsonants;
    int MaxElements = 0;        // 2 to 31
    // The large tables are made row by row as a load writes them (ModelRows.h).
    TModelRows<std::string, KivoVowelRows> VowelElements;
    TModelRows<std::string, KivoConsonantRows> ConsonantElements;
    TModelRows<std::array<int, KivoColumns>, KivoVowelRows> VowelPositions;
    TModelRows<std::array<int, KivoColumns>, KivoConsonantRows> ConsonantPositions;
    int StartPairCount = 0;
    int EndPairCount = 0;
    // Per-load tables: they hold exactly the entries in use (StartPairCount,
    // EndPairCount, ShapeCount[code]), never more than Capacity.
    std::vector<int> StartPairFreq;
    std::vector<int> EndPairFreq;
    std::vector<TElementPair> StartPairs;
    std::vector<TElementPair> EndPairs;
    std::array<int, KivoLetterStats> MinDist{};
    std::array<int, KivoLetterStats> MaxFreq{};
    std::array<int, KivoCodes> StructureFreq{};
    std::array<int, KivoCodes> ShapeCount{};
    std::array<std::vector<int>, KivoCodes> ShapeFreq;          // rows of ShapeCount[code]
    std::array<std::vector<std::string>, KivoCodes> Shapes;     // rows of ShapeCount[code]
    TModelRows<std::array<std::uint8_t, KivoClasses>, KivoVowelRows> VowelAfterCons;
    TModelRows<std::array<std::uint8_t, KivoVowelRows>, KivoClasses> ConsAfterVowel;
    std::array<std::array<std::uint8_t, KivoClasses>, KivoClasses> ConsAfterCons{};
    TModelRows<std::array<std::uint8_t, KivoVowelRows>, KivoVowelRows> VowelAfterVowel;
    std::vector<std::array<std::uint8_t, KivoContextSlots>> EndPrev1;   // [EndPairCount]
    std::vector<std::array<std::uint8_t, KivoContextSlots>> EndPrev2;   // [EndPairCount]
    std::string HeaderText;     // at most 2048
    std::FILE* LogFile = nullptr;
    bool LogWritten = false;    // the last logged call's log was created and written whole
    std::uint8_t YMode = 0;     // 0, 1 (Y:CON) or 2 (Y:SEMI)
    std::uint8_t UMode = 0;     // 0 or 2 (U:SEMI)
    bool RandomSeeded = false;
    std::array<int, KivoCodes> SlotWeights{};
    bool NewPart = true;
    int PartFailures = 0;
    int PartStructure = 0;
    int PartShape = 0;
    TKivoOwner* Owner = nullptr;

    // ---- Operations ----
    bool IsConsonant(char c) const;
    bool IsVowel(char c) const;
    void AppendChar(std::string& s, char c) const;
    void AppendChar(TByteImage& image, char c) const;

    // Loads a chapter file or a compiled chapter; see the contract above.
    void LoadChapter(const char* path);
    // Finds a tag in HeaderText; the value is cut to limit bytes.
    bool ReadTag(const char* tag, std::string& value, int limit);
    // Takes the model, texts and options from a compiled chapter's image.
    // Returns false when the image is truncated or damaged, leaving the texts
    // and Scrambled untouched (the options and the model may be half read);
    // the caller then compiles, which sets them all again.
    bool LoadCompiled(const TByteImage& image);
    // The image of the current model (version 1 when every value fits its
    // field, otherwise the wide version 2; see COMPILED_FORMAT.md).
    TByteImage BuildCompiledImage(std::uint8_t checksum) const;
    // Writes BuildCompiledImage to path; failures are silent (no cache).
    void WriteCompiled(const std::string& path, std::uint8_t checksum) const;

    // Composes one finished name in display case and stores it in the history.
    std::string ComposeName(GenerationOptions options);
    // The index-th most recent name (0 the newest), "" when out of range.
    std::string GetHistoryName(int index) const;
    // One part for the current template slot, upper case, or "" this time.
    std::string GeneratePart(GenerationOptions options);
    // "" when the part passes at the level, else a fail code.
    std::string ValidateName(const std::string& part, int level) const;
    // Display-case finishing of one word, in place.
    void ApplyDiacritics(std::string& word) const;
    void CapitalizeWord(std::string& word) const;

private:
    // ---- Helpers of the loader, compiler and cache ----
    struct TLoadState;
    void RaiseGauge();
    void SetGauge(int position);
    void ReleaseModel();
    void SizeModel(int capacity, int entries = 0);
    void FitCapacityToModel();
    bool ReadHeaderTags();
    bool ReadCompileTags(TLoadState& load);
    void AddTemplate(const std::string& text, int weight);
    bool ReadSpecialConsonants(const std::string& value);
    bool ReadTemplates();
    void ReadGenOpt(const std::string& value);
    bool PrepareNames(TLoadState& load);
    bool Compile(TLoadState& load);
    void ClearModel(TLoadState& load);
    void ClearFixedTables();
    void LearnLetterStatistics(const TLoadState& load);
    void BuildElementStrings(TLoadState& load);
    bool LearnElements(TLoadState& load);
    bool SplitName(TLoadState& load, std::size_t index, std::string& structure);
    std::size_t ElementLength(const std::string& s, std::size_t u, bool multi) const;
    void LearnPairs(const TLoadState& load);
    void LearnAdjacency(const TLoadState& load);
    void LearnShapes(const TLoadState& load);
    void CountPositions(const TLoadState& load);
    int ContextSlot(int element) const;
    int ConsonantClass(char c) const;
    // A vowel element of three characters with a consonant in the middle.
    bool IsMultiElement(const std::string& element) const;
    // A consonant element with its special-consonant digits written out.
    std::string ExpandSpecials(const std::string& element) const;

    // ---- Helpers of the generator ----
    friend struct Generator::TPartWork;
    // What the candidate lists need of the model, worked out at the
    // generator's first use after each load (GeneratorWork.h). Code that
    // changes the model by hand does so before it generates.
    mutable std::unique_ptr<const Generator::TIndex> GeneratorIndex;
};
