// Helpers shared by the engine tests: a scratch folder, a gauge owner and a
// builder of small chapter files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KivoChapter.h"

class TScratchDir {
public:
    TScratchDir();
    ~TScratchDir();
    const std::filesystem::path& Path() const { return Dir; }
    // Writes bytes to a file of the folder and returns its full path.
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path Dir;
};

class TTestOwner : public TKivoOwner {
public:
    int Position = 1;
    std::vector<int> Trace; // every position set, in order
    int GaugePosition() const override { return Position; }
    void SetGaugePosition(int position) override
    {
        Position = position;
        Trace.push_back(position);
    }
    std::string ProgramDir() const override { return "."; }
};

// `"A" "B" "C"` for a NAMES list.
std::string QuoteAll(const std::vector<std::string>& items);
// A chapter with the usual header tags, the given GENOPT value, any extra
// tags and the NAMES list (CR LF line ends).
std::string MakeChapter(const std::vector<std::string>& names, const std::string& genopt = "",
    const std::string& extra = "");
// XOR with the scramble stream seeded with the text's length.
std::string Scramble(std::string text);
std::string ReadFile(const std::string& path);
std::string FixturePath(const std::string& name);

// A fresh chapter object, on the free store.
std::unique_ptr<TKivoChapter> NewChapter(TKivoOwner* owner = nullptr);
// Loads the text as a chapter file of the folder.
std::unique_ptr<TKivoChapter> LoadText(const TScratchDir& dir, const std::string& text,
    const std::string& name = "c.kvo", TKivoOwner* owner = nullptr);

// Every member of the model that a compiled chapter holds is equal.
void ExpectSameModel(const TKivoChapter& a, const TKivoChapter& b);

// Runs `step` in a child process that is ended after `seconds` and whose address space
// may grow by at most `extraBytes`, so that a step that would wait for ever or read a
// huge file fails the test instead of holding up or exhausting the machine. True when
// the child ran to its end and `step` returned true.
bool RunGuarded(const std::function<bool()>& step, unsigned seconds, std::uintmax_t extraBytes);
// Bytes this process has read from files so far (read calls of any kind).
std::uintmax_t BytesRead();
