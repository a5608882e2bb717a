// Shared by the fuzz targets: a private scratch folder and what is done with
// a chapter once it has loaded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KivoChapter.h"
#include "Random.h"

namespace fuzz {

// The scratch folder lives as long as the process and is removed on a normal
// exit (libFuzzer ends -runs and -max_total_time with exit()). A crash or a
// timeout ends the process with _Exit, which leaves it behind.
class TScratchFolder {
public:
    TScratchFolder()
    {
        for (const std::filesystem::path& parent : Parents()) {
            std::string pattern = (parent / "kivo-fuzz-XXXXXX").string();
            if (mkdtemp(pattern.data())) {
                Path = pattern;
                return;
            }
        }
        std::abort();
    }
    ~TScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    std::filesystem::path Path;

private:
    // Every input rewrites the scratch files. On a disk each rewrite may be
    // flushed (and its blocks discarded) at once, which costs more than the
    // input itself: unless TMPDIR says otherwise, the folder goes in memory.
    static std::vector<std::filesystem::path> Parents()
    {
        std::error_code ec;
        std::vector<std::filesystem::path> parents;
        if (!std::getenv("TMPDIR"))
            parents.emplace_back("/dev/shm");
        std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
        if (!ec)
            parents.push_back(std::move(temp));
        return parents;
    }
};

inline const std::filesystem::path& ScratchDir()
{
    static const TScratchFolder folder;
    return folder.Path;
}

inline std::string WriteFile(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = (ScratchDir() / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}

// The owner of every fuzzed chapter: the generation log goes to the scratch folder.
class TFuzzOwner : public TKivoOwner {
public:
    int GaugePosition() const override { return Position; }
    void SetGaugePosition(int position) override { Position = position; }
    std::string ProgramDir() const override { return ScratchDir().string(); }

private:
    int Position = 1;
};

inline TKivoOwner* Owner()
{
    static TFuzzOwner owner;
    return &owner;
}

// One chapter for every input, as the window keeps one: each load starts it
// afresh, and a new object per input would cost more than the input itself.
inline TKivoChapter& Chapter()
{
    static const auto chapter = std::make_unique<TKivoChapter>(Owner());
    return *chapter;
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::string text;
    if (std::FILE* f = std::fopen(path.string().c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Options of one name from the input's last bytes, so that the fuzzer steers
// them too; every round flips some of them. Levels go beyond what the option
// controls know, and the initial letter may be any byte. A compiled chapter
// may carry any validation level up to 255, but every level past a dozen runs
// the same code for longer: most inputs take -2..12, one byte value in
// sixteen a level of 15..255.
inline GenerationOptions FuzzedOptions(const std::uint8_t* data, std::size_t size, int round)
{
    auto last = [&](std::size_t k) -> std::uint8_t { return size > k ? data[size - 1 - k] : 0; };
    const auto flags = static_cast<std::uint8_t>(last(0) ^ (round * 0x5B));
    GenerationOptions o;
    o.FitLevel = (flags & 7) - 2;
    o.Structural = flags & 8;
    o.Statistical = flags & 16;
    o.Prefixes = flags & 32;
    o.Suffixes = flags & 64;
    o.WriteLog = flags & 128;
    const int level = last(1);
    o.ValLevel = (level % 16 == 15 ? level : level % 16 - 2) / (round + 1);
    o.InitialLetter = last(2) == 0 || round == 2 ? '*' : static_cast<char>(last(2));
    return o;
}

// Composes a few names: every call must end with a non-empty name that is
// the newest history entry and, when logged, the end of the log.
inline void ComposeNames(TKivoChapter& chapter, const std::uint8_t* data, std::size_t size, int rounds)
{
    // A fixed clock: a finding replays with the same names. The template draw
    // comes before the generator seeds itself from the clock, so it is seeded
    // here too: the names depend on this input alone, not on the ones before.
    Random::SetClock([] { return std::time_t(1); });
    Random::Seed(1);
    for (int round = 0; round < rounds; ++round) {
        const GenerationOptions o = FuzzedOptions(data, size, round);
        const std::string name = chapter.ComposeName(o);
        if (name.empty() || chapter.GetHistoryName(0) != name || chapter.LogFile)
            std::abort();
        if (o.WriteLog && !ReadFile(ScratchDir() / "!kvo_log.txt").ends_with("\r\n-> " + name))
            std::abort();
    }
}

// Checks the promises of a successful load, then composes names from it.
inline void ExerciseLoadedChapter(TKivoChapter& chapter, const std::uint8_t* data, std::size_t size, int rounds = 3)
{
    if (!chapter.Loaded)
        return;
    if (chapter.TemplateCount < 1 || chapter.MaxElements < 2 || chapter.MaxElements > 31
        || chapter.VowelCount > 99 || chapter.ConsonantCount > 1023 || chapter.StartPairCount > chapter.Capacity
        || chapter.EndPairCount > chapter.Capacity || !chapter.ErrorText.empty())
        std::abort();
    for (int t = 0; t < chapter.TemplateCount; ++t)
        if (chapter.TemplateWeights[t] < 1)
            std::abort();
    ComposeNames(chapter, data, size, rounds);
}

} // namespace fuzz
