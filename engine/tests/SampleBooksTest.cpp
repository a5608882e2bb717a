// Every chapter of the sample books loads, compiled and from its cache.
#include "TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Each byte is lowered through unsigned char, since std::tolower is undefined for negative char
// values.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Returns the text up to the first CR or LF, or the whole text when there is neither.
std::string FirstLine(const fs::path& file)
{
    const std::string text = ReadFile(file.string());
    return text.substr(0, text.find_first_of("\r\n"));
}

} // namespace

TEST(SampleBooks, EveryChapterLoads)
{
    // Work on a copy: loading writes compiled chapters beside the files.
    TScratchDir dir;
    fs::copy(KIVO_BOOKS_DIR, dir.Path(), fs::copy_options::recursive);
    int chapters = 0, scrambled = 0, books = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
        const std::string name = Lower(entry.path().filename().string());
        if (name == "book.dat") {
            EXPECT_FALSE(FirstLine(entry.path()).empty()) << entry.path();
            ++books;
        }
        // Extensions match in any letter case.
        if (entry.path().extension().string().empty() || Lower(entry.path().extension().string()) != ".kvo")
            continue;
        auto compiled = NewChapter();
        compiled->LoadChapter(entry.path().string().c_str());
        ASSERT_TRUE(compiled->Loaded) << entry.path() << ": " << compiled->ErrorText;
        const std::string text = ReadFile(entry.path().string());
        // Scrambling is an XOR with a stream seeded by the text's length. Applying it to the
        // scrambled file gives the plain text back.
        const std::string plain = compiled->Scrambled ? Scramble(text) : text;
        EXPECT_NE(plain.find("\r\n"), std::string::npos) << entry.path();
        // The first LF must follow the first CR at once. In "A\r\nB" both sides give 2, while a
        // bare LF earlier would give a smaller value.
        EXPECT_EQ(plain.find("\n"), plain.find("\r\n") + 1) << entry.path();
        EXPECT_GE(compiled->NameCount, 30) << entry.path();
        TTestOwner owner;
        auto cached = NewChapter(&owner);
        cached->LoadChapter(entry.path().string().c_str());
        ASSERT_TRUE(cached->Loaded) << entry.path();
        // The first load wrote the compiled chapter, so this one reads it and sets only the gauge
        // positions of that path.
        EXPECT_EQ(owner.Trace, (std::vector<int>{2, 3, 16})) << entry.path();
        ExpectSameModel(*compiled, *cached);
        ++chapters;
        scrambled += compiled->Scrambled ? 1 : 0;
    }
    EXPECT_GE(books, 2);
    EXPECT_GE(chapters, 8);
    EXPECT_GE(scrambled, 2);
}
