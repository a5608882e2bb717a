// Working data of one LoadChapter call (internal to the engine).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "KivoChapter.h"

struct TKivoChapter::TLoadState {
    std::string Path;
    std::string FileText;               // the whole file, descrambled
    std::uint8_t ChapterChecksum = 0;
    std::string CompiledPath;
    bool Soft = false;
    bool Multi = false;
    std::size_t NamesPos = 0;           // position of the word NAMES
    // Sample names: raw items of the list, then upper-cased, then element strings.
    std::vector<std::string> Names;
    // Element texts already numbered, for the compile's lookups.
    std::unordered_map<std::string, int> VowelIndex;
    std::unordered_map<std::string, int> ConsonantIndex;

    // Word list of the compile: elements of word i are
    // WordElements[WordBegin[i] .. WordBegin[i + 1]).
    std::vector<int> WordElements;
    std::vector<int> WordBegin;
    std::vector<int> WordCodes;
    int WordCount() const { return static_cast<int>(WordCodes.size()); }
    const int* Word(int i) const { return WordElements.data() + WordBegin[i]; }
    int WordLength(int i) const { return WordBegin[i + 1] - WordBegin[i]; }
};

// Letter index of a byte in Letters, -1 when it is none.
int LetterIndex(char c);
