/*
 * Builds the engine tests' tools: a scratch folder under the system temp folder, and chapter texts
 * and files made from name lists. It also compares two loaded chapters member by member and runs a
 * step in a forked child under a time and memory limit. The memory limit and the read counter take
 * their numbers from text files of /proc/self.
 */
#include "TestSupport.h"
#include "ScrambleStream.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A number that follows `key` in a file of /proc/self; 0 when there is none.
std::uintmax_t ProcValue(const char* file, const std::string& key)
{
    // A line counts when it starts with the key. stoull skips the blanks after the key and stops
    // at the unit, so "VmSize:   204800 kB" gives 204800. A missing file or key gives 0.
    std::ifstream in(std::string("/proc/self/") + file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stoull(line.substr(key.size()));
    return 0;
}

} // namespace

TScratchDir::TScratchDir()
{
    // Two random_device draws, written in decimal, make a name unlikely to clash with other test
    // runs.
    std::random_device rd;
    Dir = fs::temp_directory_path() / ("kivo-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(Dir);
}

TScratchDir::~TScratchDir()
{
    std::error_code ec;
    // Owner rights are added back first, so a folder whose rights a test took away can still be
    // removed. The error code keeps the destructor from throwing.
    fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(Dir, ec);
}

std::string TScratchDir::Write(const std::string& name, const std::string& bytes) const
{
    const fs::path path = Dir / name;
    // Binary mode keeps CR LF line ends and every byte exactly as given.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

std::string QuoteAll(const std::vector<std::string>& items)
{
    // {"A", "B"} gives "A" "B", and an empty list gives an empty string.
    std::string out;
    for (const std::string& item : items)
        out += (out.empty() ? "\"" : " \"") + item + "\"";
    return out;
}

std::string MakeChapter(const std::vector<std::string>& names, const std::string& genopt, const std::string& extra)
{
    // The extra tags go in before GENOPT unchanged, so each must bring its own trailing CR LF.
    return "TITLE \"Test chapter\";\r\nLINE1 \"First line\";\r\nLINE2 \"Second line\";\r\n"
           "AUTHOR \"Tester\";\r\nDATE \"16.12.2026\";\r\n"
        + extra + "GENOPT \"" + genopt + "\";\r\nNAMES " + QuoteAll(names) + ";\r\n";
}

std::string Scramble(std::string text)
{
    // The text keeps its length, so the stream gets the same seed again and scrambling twice gives
    // the original back.
    ScrambleStream keys(static_cast<std::uint32_t>(text.size()));
    keys.Apply(text.data(), text.size());
    return text;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened gives an empty string.
    s << in.rdbuf();
    return s.str();
}

std::string FixturePath(const std::string& name)
{
    return std::string(KIVO_FIXTURE_DIR) + "/" + name;
}

std::unique_ptr<TKivoChapter> NewChapter(TKivoOwner* owner)
{
    return std::make_unique<TKivoChapter>(owner);
}

std::unique_ptr<TKivoChapter> LoadText(const TScratchDir& dir, const std::string& text, const std::string& name,
    TKivoOwner* owner)
{
    auto chapter = NewChapter(owner);
    chapter->LoadChapter(dir.Write(name, text).c_str());
    return chapter;
}

void ExpectSameModel(const TKivoChapter& a, const TKivoChapter& b)
{
    EXPECT_EQ(a.Title, b.Title);
    EXPECT_EQ(a.Line1, b.Line1);
    EXPECT_EQ(a.Line2, b.Line2);
    EXPECT_EQ(a.Author, b.Author);
    EXPECT_EQ(a.Topic, b.Topic);
    EXPECT_EQ(a.Scrambled, b.Scrambled);
    EXPECT_EQ(a.NameCount, b.NameCount);
    EXPECT_EQ(a.StructGen, b.StructGen);
    EXPECT_EQ(a.StatGen, b.StatGen);
    EXPECT_EQ(a.Shuffle, b.Shuffle);
    EXPECT_EQ(a.Prefix, b.Prefix);
    EXPECT_EQ(a.Suffix, b.Suffix);
    EXPECT_EQ(a.FitLevel, b.FitLevel);
    EXPECT_EQ(a.ValLevel, b.ValLevel);
    EXPECT_EQ(a.PunctFlags, b.PunctFlags);
    EXPECT_EQ(a.YMode, b.YMode);
    EXPECT_EQ(a.UMode, b.UMode);
    EXPECT_EQ(a.InitialLetters, b.InitialLetters);
    // Each count is asserted before the loop that indexes both objects by it. A failed ASSERT
    // returns only from this function.
    ASSERT_EQ(a.TemplateCount, b.TemplateCount);
    for (int t = 0; t < a.TemplateCount; ++t) {
        EXPECT_EQ(a.Templates[t], b.Templates[t]) << t;
        EXPECT_EQ(a.TemplateWeights[t], b.TemplateWeights[t]) << t;
    }
    ASSERT_EQ(a.SpecialCount, b.SpecialCount);
    for (int j = 0; j < a.SpecialCount; ++j)
        EXPECT_EQ(a.SpecialConsonants[j], b.SpecialConsonants[j]);
    EXPECT_EQ(a.MaxElements, b.MaxElements);
    ASSERT_EQ(a.VowelCount, b.VowelCount);
    ASSERT_EQ(a.ConsonantCount, b.ConsonantCount);
    for (int v = 0; v < a.VowelCount; ++v)
        EXPECT_EQ(a.VowelElements[v], b.VowelElements[v]);
    for (int e = 0; e < a.ConsonantCount; ++e)
        EXPECT_EQ(a.ConsonantElements[e], b.ConsonantElements[e]);
    EXPECT_TRUE(a.VowelPositions == b.VowelPositions);
    EXPECT_TRUE(a.ConsonantPositions == b.ConsonantPositions);
    ASSERT_EQ(a.StartPairCount, b.StartPairCount);
    ASSERT_EQ(a.EndPairCount, b.EndPairCount);
    for (int i = 0; i < a.StartPairCount; ++i) {
        EXPECT_EQ(a.StartPairs[i], b.StartPairs[i]);
        EXPECT_EQ(a.StartPairFreq[i], b.StartPairFreq[i]);
    }
    for (int i = 0; i < a.EndPairCount; ++i) {
        EXPECT_EQ(a.EndPairs[i], b.EndPairs[i]);
        EXPECT_EQ(a.EndPairFreq[i], b.EndPairFreq[i]);
        EXPECT_TRUE(a.EndPrev1[i] == b.EndPrev1[i]) << i;
        EXPECT_TRUE(a.EndPrev2[i] == b.EndPrev2[i]) << i;
    }
    EXPECT_TRUE(a.StructureFreq == b.StructureFreq);
    EXPECT_TRUE(a.ShapeCount == b.ShapeCount);
    for (int code = 0; code < KivoCodes; ++code) {
        for (int i = 0; i < a.ShapeCount[code]; ++i) {
            EXPECT_EQ(a.Shapes[code][i], b.Shapes[code][i]);
            EXPECT_EQ(a.ShapeFreq[code][i], b.ShapeFreq[code][i]);
        }
    }
    EXPECT_TRUE(a.VowelAfterCons == b.VowelAfterCons);
    EXPECT_TRUE(a.ConsAfterVowel == b.ConsAfterVowel);
    EXPECT_TRUE(a.ConsAfterCons == b.ConsAfterCons);
    EXPECT_TRUE(a.VowelAfterVowel == b.VowelAfterVowel);
    // The hyphen's and the spare entry are not stored.
    for (int i = 0; i < 127; ++i) {
        EXPECT_EQ(a.MinDist[i], b.MinDist[i]) << i;
        EXPECT_EQ(a.MaxFreq[i], b.MaxFreq[i]) << i;
    }
}

bool RunGuarded(const std::function<bool()>& step, unsigned seconds, std::uintmax_t extraBytes)
{
    // Buffered output is flushed before forking, or parent and child would both write it later.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // If the alarm fires, the child dies by signal, and the parent reads that as failure.
        alarm(seconds);
        // Whatever is mapped already (the sanitizers' shadow memory too) stays allowed.
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        // The soft limit becomes the current size plus extraBytes, never above the old limit. For
        // example, 200000 kB mapped and 1 MiB extra give 205848576 bytes.
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, ProcValue("status", "VmSize:") * 1024 + extraBytes);
        setrlimit(RLIMIT_AS, &limit);
        bool passed = false;
        try {
            // An exception from step counts as failure, such as a failed allocation under the
            // limit.
            passed = step();
        } catch (...) {
        }
        // _exit skips destructors and atexit handlers, so the child leaves the parent's objects
        // alone, such as its scratch folders.
        _exit(passed ? 0 : 1);
    }
    int status = 0;
    // A failed fork or a failed wait also counts as failure.
    if (child < 0 || waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Reads the rchar line of /proc/self/io, or gives 0 when it cannot be read.
std::uintmax_t BytesRead() { return ProcValue("io", "rchar:"); }
