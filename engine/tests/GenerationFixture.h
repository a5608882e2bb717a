// Fixture of the generator tests: chapters loaded from small name lists in a
// scratch folder that is also the program folder of the log, and a clock
// fixed so that every run draws the same names.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KivoChapter.h"
#include "Random.h"
#include "TestSupport.h"

class TLogOwner : public TTestOwner {
public:
    explicit TLogOwner(std::string dir) : Dir(std::move(dir)) {}
    std::string ProgramDir() const override { return Dir; }

private:
    std::string Dir;
};

class GenerationTest : public ::testing::Test {
protected:
    TScratchDir Dir;
    TLogOwner Owner{Dir.Path().string()};

    static std::time_t FixedClock() { return 20261216; }
    void SetUp() override { Random::SetClock(FixedClock); }
    void TearDown() override { Random::SetClock(nullptr); }

    std::unique_ptr<TKivoChapter> Load(const std::vector<std::string>& names, const std::string& genopt = "",
        const std::string& extra = "")
    {
        auto chapter = LoadText(Dir, MakeChapter(names, genopt, extra), "c.kvo", &Owner);
        EXPECT_TRUE(chapter->Loaded) << chapter->ErrorText;
        return chapter;
    }

    std::string LogPath() const { return (Dir.Path() / "!kvo_log.txt").string(); }
    std::string Log() const { return ReadFile(LogPath()); }

    // One GeneratePart call with its own log file; returns the part and the log.
    std::pair<std::string, std::string> LoggedPart(TKivoChapter& chapter, GenerationOptions options)
    {
        options.WriteLog = true;
        chapter.LogFile = std::fopen(LogPath().c_str(), "wb");
        std::string part = chapter.GeneratePart(options);
        std::fclose(chapter.LogFile);
        chapter.LogFile = nullptr;
        return {part, Log()};
    }
};

inline GenerationOptions AllOptions(int fit)
{
    GenerationOptions o;
    o.FitLevel = fit;
    o.Structural = o.Statistical = o.Prefixes = o.Suffixes = true;
    return o;
}
