// The compiled chapter: byte layout, round trips, the wide version, validity,
// damaged images, compiled chapters handed in, unwritable caches.
#include "ChapterText.h"
#include "TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Turns each int into one char so zero bytes and values above 127 can sit inside the expected
// image.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// Appends the terminating zero byte with which strings are stored in the image.
std::string Cstr(const std::string& s) { return s + std::string(1, '\0'); }

// Names with 20 x 20 distinct two-letter consonant elements.
std::string Pair(int i)
{
    // i mod 20 picks the first letter and (i / 20) mod 20 the second, so i = 0 to 399 give 400
    // distinct pairs, e.g. 0 gives BB and 21 gives CC.
    const std::string c = "BCDFGJKLMNPRSTVWXZQH";
    return std::string(1, c[i % 20]) + c[(i / 20) % 20];
}

// Compile sets ChapterPath and CachePath, c.kvo and c.qch in the scratch directory, which Reload
// and the tests then reuse.
class Cache : public ::testing::Test {
protected:
    TScratchDir Dir;
    std::string ChapterPath, CachePath;

    // Removes any earlier c.qch first, so this load compiles the text and writes a fresh cache.
    std::unique_ptr<TKivoChapter> Compile(const std::string& text)
    {
        ChapterPath = Dir.Write("c.kvo", text);
        CachePath = (Dir.Path() / "c.qch").string();
        fs::remove(CachePath);
        auto chapter = NewChapter();
        chapter->LoadChapter(ChapterPath.c_str());
        EXPECT_TRUE(chapter->Loaded) << chapter->ErrorText;
        return chapter;
    }
    // Loads the chapter again; `fromCache` tells whether the gauge jumped to 16.
    std::unique_ptr<TKivoChapter> Reload(bool& fromCache, const std::string& path = "")
    {
        TTestOwner owner;
        auto chapter = NewChapter(&owner);
        chapter->LoadChapter((path.empty() ? ChapterPath : path).c_str());
        // A trace of 15 or more entries counts as compiled even when it ends at 16.
        fromCache = !owner.Trace.empty() && owner.Trace.back() == 16 && owner.Trace.size() < 15;
        return chapter;
    }
};

} // namespace

// The whole version 1 image of Anna is compared byte for byte; byte 1 is copied from the image,
// byte 2 is the version, and BuildCompiledImage given that byte 1 must give the same bytes.
TEST_F(Cache, ByteLayoutOfVersion1)
{
    auto chapter = Compile(MakeChapter({"Anna"}));
    const std::string image = ReadFile(CachePath);
    ASSERT_GT(image.size(), 3u);
    std::string expected = Bytes({0, static_cast<unsigned char>(image[1]), 1}) + Cstr("Kivo 3.0")
        + Cstr("Test chapter") + Cstr("First line") + Cstr("Second line") + Cstr("Tester") + Cstr("0")
        + Bytes({0, 0, 0, 0, 0, 0}) + Cstr("A")
        + Bytes({0, 1, 3, 1}) + Cstr("3") + Bytes({1})                      // names, H, templates
        + Bytes({1}) + Cstr("A") + Bytes({0, 1, 0, 0, 0, 1})                // vowel A, columns 1 0 1
        + Bytes({0, 1}) + Cstr("NN") + Bytes({0, 0, 0, 2, 0, 0})            // consonant NN, columns 0 2 0
        + Bytes({0})                                                        // no specials
        + Bytes({0, 1, 0, 0, 'V', 0, 1})                                    // start pair (A, NN)
        + Bytes({0, 1, 0, 0, 'C', 0, 1})                                    // end pair (NN, A)
        + Bytes({4, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1}) + Cstr("121")
        + Bytes({0, 4, 0, 0, 0, 0, 0, 0});                                  // A after class 10 (N)
    for (int c = 0; c < 64; ++c)
        expected += Bytes({c == 10 ? 1 : 0});                               // N after A
    expected += std::string(64 * 8, '\0');                                  // no consonant two after one
    expected += Bytes({1});                                                 // A two after A
    expected += Bytes({1}) + std::string(8, '\0') + Bytes({0}) + std::string(8, '\0');
    // 127 entries each, with 0xFF where a letter has no distance; entries 63 and 10 are the ones
    // Anna sets, matching the letter statistics test.
    std::string minDist(127, '\xFF'), maxFreq(127, '\0');
    minDist[63] = 3;
    maxFreq[63] = 50;
    maxFreq[10] = 50;
    expected += minDist + maxFreq + "#END";
    EXPECT_EQ(image, expected);
    EXPECT_EQ(chapter->BuildCompiledImage(static_cast<std::uint8_t>(image[1])), TByteImage(image.begin(), image.end()));
}

// at skips the three leading bytes and the header strings up to the initial letters AM; the name
// count 300 is 1 × 256 + 44, written high byte first.
TEST_F(Cache, FieldExamples)
{
    // 300 names are stored as 1, 44.
    std::vector<std::string> names(150, "Anna");
    names.resize(300, "Maria");
    const std::size_t at = Cstr("Kivo 3.0").size() + 3 + Cstr("Test chapter").size() + Cstr("First line").size()
        + Cstr("Second line").size() + Cstr("Tester").size() + Cstr("0").size() + 6 + Cstr("AM").size();
    Compile(MakeChapter(names));
    std::string image = ReadFile(CachePath);
    EXPECT_EQ(image[2], 1);
    EXPECT_EQ(image.substr(at, 3), Bytes({1, 44, 4}));
    // A learned weight of 300 does not fit a byte: the image is version 2,
    // its counts four bytes wide.
    Compile(MakeChapter(std::vector<std::string>(300, "Anna")));
    image = ReadFile(CachePath);
    // Version 2 writes the same 300 as four bytes, 0, 0, 1, 44.
    EXPECT_EQ(image[2], 2);
    EXPECT_EQ(image.substr(at - 1, 4), Bytes({0, 0, 1, 44})); // InitialLetters is one shorter
}

// Each case drives a field past a one-byte range or another limit and names the version expected;
// the cache must fit the size bound for its text, load back from cache as the same model and
// Capacity, and rewrite to identical bytes.
TEST_F(Cache, RoundTripGivesTheSameModel)
{
    struct Case {
        const char* what;
        std::string text;
        int version;
    };
    std::vector<std::string> pairs, many;
    // 300 names of two words each, Pair(i)A and Pair(i)E, give 600 start pairs; many gives 400
    // distinct consonant elements.
    for (int i = 0; i < 300; ++i)
        pairs.push_back(Pair(i) + "A " + Pair(i) + "E");
    for (int i = 0; i < 400; ++i)
        many.push_back(Pair(i) + "AN");
    // One name of 300 words, all Ba.
    std::string repeated = "Ba";
    for (int i = 1; i < 300; ++i)
        repeated += " Ba";
    // 300 listed templates, every tenth one written 3:2.
    std::string templates = "TEMPLATES";
    for (int i = 0; i < 300; ++i)
        templates += i % 10 ? " \"3\"" : " \"3:2\"";
    const Case cases[] = {
        {"varied", MakeChapter({"Anna", "Maria-Theresa", "Schtefan", "Quirin", "Yara", "Alan Alabert"},
                       "Y:SEMI U:SEMI SHUFFLE STATGEN PUNCT:6 FIT:2 VAL:1 PREFIX",
                       "SPCCON \"<SCH><TH> soft\";\r\nSPCVOW \"MULTI\";\r\nTOPIC \"42\";\r\n"),
         1},
        {"more start pairs than names", MakeChapter(pairs), 2},
        {"consonant numbers above 355", MakeChapter(many), 2},
        {"learned weight above 255", MakeChapter(std::vector<std::string>(300, "Anna")), 2},
        {"300 listed templates", MakeChapter({"Anna"}, "", templates + ";\r\n"), 2},
        {"more words than three per name", MakeChapter({repeated}), 1},
        // The longest elements a shape digit stands for: 207 letters, and 207 once written out.
        {"elements of 207 letters", MakeChapter({"B" + std::string(207, 'A'), "Anna"}), 1},
        {"special written out to 207 letters",
            MakeChapter({"A" + [] { std::string s; for (int i = 0; i < 69; ++i) s += "STR"; return s; }() + "A", "Anna"}, "",
                "SPCCON \"<STR>\";\r\n"),
            1},
    };
    for (const Case& c : cases) {
        auto compiled = Compile(c.text);
        const std::string image = ReadFile(CachePath);
        ASSERT_GT(image.size(), 3u) << c.what;
        EXPECT_EQ(image[2], c.version) << c.what;
        EXPECT_LE(image.size(), MaxCompiledImageSize(c.text.size())) << c.what;
        bool fromCache = false;
        auto cached = Reload(fromCache);
        ASSERT_TRUE(cached->Loaded) << c.what << ": " << cached->ErrorText;
        EXPECT_TRUE(fromCache) << c.what;
        ExpectSameModel(*compiled, *cached);
        EXPECT_EQ(compiled->Capacity, cached->Capacity) << c.what;
        // Writing the read model gives the same image back.
        EXPECT_EQ(cached->BuildCompiledImage(static_cast<std::uint8_t>(image[1])),
            TByteImage(image.begin(), image.end()))
            << c.what;
    }
}

TEST_F(Cache, ACacheTooLongForItsChapterIsNotRead)
{
    Compile(MakeChapter({"Anna", "Maria"}));
    const std::string image = ReadFile(CachePath);
    // A valid head, then 64 GiB that take no room on the disk: reading them would take
    // minutes and far more memory than a test may use.
    std::error_code ec;
    // resize_file keeps the valid head and extends it with zeros; a file system that cannot hold
    // such a sparse file skips the test.
    fs::resize_file(CachePath, std::uintmax_t(64) << 30, ec);
    if (ec)
        GTEST_SKIP() << "no sparse file of 64 GiB here: " << ec.message();
    const bool compiled = RunGuarded(
        [&] {
            const std::uintmax_t before = BytesRead();
            bool fromCache = true;
            auto chapter = Reload(fromCache);
            const std::uintmax_t read = BytesRead() - before;
            // Passes only if the chapter loaded by compiling and under 1 MiB, 1 << 20 bytes, was
            // read, so the long cache was refused without being read through.
            return chapter->Loaded && !fromCache && read < (1u << 20);
        },
        30, std::uintmax_t(1) << 30);
    EXPECT_TRUE(compiled);
    // Replaced by the image of the compile.
    ASSERT_EQ(fs::file_size(CachePath), image.size());
    EXPECT_EQ(ReadFile(CachePath), image);
}

// 300 names of two words give 600 start pairs and a Capacity of 900, which reading the cache must
// reproduce.
TEST_F(Cache, CapacityOnBothPaths)
{
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i)
        names.push_back(Pair(i) + "A " + Pair(i) + "E");
    auto compiled = Compile(MakeChapter(names));
    EXPECT_EQ(compiled->StartPairCount, 600);
    EXPECT_EQ(compiled->Capacity, 900);
    bool fromCache = false;
    auto cached = Reload(fromCache);
    EXPECT_TRUE(fromCache);
    EXPECT_EQ(cached->Capacity, 900);
}

TEST_F(Cache, InvalidCachesAreReplaced)
{
    struct Case {
        const char* what;
        std::size_t offset;
        int value;
    };
    // Byte 2 set to version 0 or 3, or byte 1 raised by one, each make the cache invalid; a value
    // of -1 marks the raise.
    const Case cases[] = {
        {"version 0", 2, 0},
        {"version 3", 2, 3},
        {"other checksum", 1, -1},
    };
    for (const Case& c : cases) {
        Compile(MakeChapter({"Anna", "Maria"}));
        std::string image = ReadFile(CachePath);
        image[c.offset] = static_cast<char>(c.value < 0 ? image[c.offset] + 1 : c.value);
        Dir.Write("c.qch", image);
        bool fromCache = true;
        auto chapter = Reload(fromCache);
        EXPECT_TRUE(chapter->Loaded) << c.what;
        EXPECT_FALSE(fromCache) << c.what;
        EXPECT_EQ(ReadFile(CachePath)[2], 1) << c.what; // written anew
    }
}

TEST_F(Cache, ChangedChapterIsCompiledAgain)
{
    std::string text = MakeChapter({"Anna", "Maria"});
    Compile(text);
    // Turns 16.12 into 17.12, so the chapter text no longer matches the one the cache was built
    // from.
    text[text.find("16.12") + 1] = '7';
    Dir.Write("c.kvo", text);
    bool fromCache = true;
    auto chapter = Reload(fromCache);
    EXPECT_TRUE(chapter->Loaded);
    EXPECT_FALSE(fromCache);
}

TEST_F(Cache, DamagedImagesAreCompiledAgain)
{
    auto reference = Compile(MakeChapter({"Anna", "Maria", "Ala Alan"}, "", "SPCCON \"<L>\";\r\n"));
    const std::string image = ReadFile(CachePath);
    // Every truncation: the cache is refused and the chapter compiled.
    for (std::size_t size = 3; size < image.size(); ++size) {
        std::string cut = image.substr(0, size);
        if (size > 12)
            cut[12] = 'X'; // a title the chapter file does not have
        Dir.Write("c.qch", cut);
        bool fromCache = true;
        auto chapter = Reload(fromCache);
        ASSERT_TRUE(chapter->Loaded) << size;
        EXPECT_FALSE(fromCache) << size;
        // The title and start pairs come from the chapter file, showing nothing of the cut image
        // was kept.
        EXPECT_EQ(chapter->Title, "Test chapter") << size;
        EXPECT_EQ(chapter->StartPairCount, reference->StartPairCount) << size;
    }
    // Every flipped byte: the load still succeeds, from the cache or compiled.
    for (std::size_t at = 3; at < image.size(); ++at) {
        std::string bad = image;
        bad[at] = static_cast<char>(bad[at] ^ 0xA5);
        Dir.Write("c.qch", bad);
        bool fromCache = false;
        auto chapter = Reload(fromCache);
        ASSERT_TRUE(chapter->Loaded) << at;
        ASSERT_GE(chapter->TemplateCount, 1) << at;
        for (int t = 0; t < chapter->TemplateCount; ++t)
            EXPECT_GE(chapter->TemplateWeights[t], 1) << at;
    }
}

TEST_F(Cache, CompiledChapterHandedIn)
{
    auto reference = Compile(MakeChapter({"Anna", "Maria"}, "STATGEN"));
    const std::string image = ReadFile(CachePath);
    const std::string alone = Dir.Write("alone.qch", image);
    TTestOwner owner;
    auto chapter = NewChapter(&owner);
    chapter->LoadChapter(alone.c_str());
    ASSERT_TRUE(chapter->Loaded) << chapter->ErrorText;
    // A compiled chapter given directly loads with the trace 2, 16 only and the same model as the
    // compile that wrote it.
    EXPECT_EQ(owner.Trace, (std::vector<int>{2, 16}));
    ExpectSameModel(*reference, *chapter);

    std::string other = image;
    // With version 7 the load fails with Missing NAMES tag, and the file is left as it was.
    other[2] = 7;
    const std::string otherPath = Dir.Write("other.qch", other);
    chapter->LoadChapter(otherPath.c_str());
    EXPECT_FALSE(chapter->Loaded);
    EXPECT_EQ(chapter->ErrorText, "Missing NAMES tag");
    EXPECT_EQ(ReadFile(otherPath), other); // never overwritten
}

TEST_F(Cache, CompiledChapterIsFoundWhateverTheCaseOfItsName)
{
    // Files copied from elsewhere may carry "C.QCH" beside "c.kvo": that is
    // the chapter's cache, used when valid and replaced in place when not.
    Compile(MakeChapter({"Anna", "Maria"}));
    const fs::path upper = Dir.Path() / "C.QCH";
    // After the rename only C.QCH exists; the load reads it and creates no c.qch.
    fs::rename(CachePath, upper);
    bool fromCache = false;
    auto chapter = Reload(fromCache);
    EXPECT_TRUE(chapter->Loaded) << chapter->ErrorText;
    EXPECT_TRUE(fromCache);
    EXPECT_FALSE(fs::exists(CachePath));

    // A three-byte image with version 9 is refused, compiled anew and written back into C.QCH as
    // version 1.
    Dir.Write("C.QCH", Bytes({0, 0, 9}));
    chapter = Reload(fromCache);
    EXPECT_TRUE(chapter->Loaded) << chapter->ErrorText;
    EXPECT_FALSE(fromCache);
    EXPECT_FALSE(fs::exists(CachePath));
    EXPECT_EQ(ReadFile(upper.string())[2], 1);
}

TEST_F(Cache, ChapterFileNamedLikeACacheIsNotOverwritten)
{
    const std::string text = MakeChapter({"Anna", "Maria"});
    // The cache name of odd.qch is the file itself, so the compile must leave the chapter text
    // untouched.
    const std::string path = Dir.Write("odd.qch", text);
    auto chapter = NewChapter();
    chapter->LoadChapter(path.c_str());
    EXPECT_TRUE(chapter->Loaded) << chapter->ErrorText;
    EXPECT_EQ(ReadFile(path), text);
}

TEST_F(Cache, UnwritableCacheStillLoads)
{
    // A folder in the cache's place cannot be written, even by root.
    const std::string text = MakeChapter({"Anna", "Maria"});
    ChapterPath = Dir.Write("c.kvo", text);
    fs::create_directory(Dir.Path() / "c.qch");
    // Both loads compile, since the folder is never replaced, and neither sets an error text.
    for (int i = 0; i < 2; ++i) {
        bool fromCache = true;
        auto chapter = Reload(fromCache);
        EXPECT_TRUE(chapter->Loaded) << chapter->ErrorText;
        EXPECT_EQ(chapter->ErrorText, "");
        EXPECT_FALSE(fromCache);
    }
    EXPECT_TRUE(fs::is_directory(Dir.Path() / "c.qch"));
}

TEST_F(Cache, ReadOnlyFolder)
{
    const std::string text = MakeChapter({"Anna", "Maria"});
    ChapterPath = Dir.Write("c.kvo", text);
    fs::permissions(Dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    // A user who can still create a file here, such as root, cannot test this and skips.
    if (std::FILE* probe = std::fopen((Dir.Path() / "probe").string().c_str(), "wb")) {
        std::fclose(probe);
        GTEST_SKIP() << "this user writes into read-only folders";
    }
    bool fromCache = true;
    auto chapter = Reload(fromCache);
    EXPECT_TRUE(chapter->Loaded) << chapter->ErrorText;
    EXPECT_FALSE(fs::exists(Dir.Path() / "c.qch"));
}

// The cache name replaces the last extension, in any case, with .qch, or appends .qch when there
// is none.
TEST(CompiledPath, Forms)
{
    TScratchDir dir;
    const struct {
        std::string file, cache;
    } cases[] = {{"plain.kvo", "plain.qch"}, {"two.dots.KVO", "two.dots.qch"}, {"noext", "noext.qch"}};
    for (const auto& c : cases) {
        auto chapter = LoadText(dir, MakeChapter({"Anna"}), c.file);
        EXPECT_TRUE(chapter->Loaded) << c.file;
        EXPECT_TRUE(fs::exists(dir.Path() / c.cache)) << c.file;
    }
    fs::create_directory(dir.Path() / "sub.d");
    // A dot in a folder name is not an extension: sub.d/inner gets inner.qch.
    auto chapter = LoadText(dir, MakeChapter({"Anna"}), "sub.d/inner");
    EXPECT_TRUE(fs::exists(dir.Path() / "sub.d" / "inner.qch"));
}

TEST_F(Cache, ReloadingInPlaceLeavesNothingOfTheEarlierChapter)
{
    // One object, as in the program: a large chapter, then a small one from
    // its cache, must equal the small one loaded by a fresh object.
    std::vector<std::string> many;
    // Each of 400 names has two different consonant pairs, Pair(i) and Pair(i + 7), and with
    // SHUFFLE builds a far larger model than Anna and Maria.
    for (int i = 0; i < 400; ++i)
        many.push_back(Pair(i) + "AN" + Pair(i + 7) + "IA");
    TScratchDir other;
    const std::string big = other.Write("big.kvo", MakeChapter(many, "SHUFFLE"));
    auto fresh = Compile(MakeChapter({"Anna", "Maria"}));
    // First the small chapter is compiled, which writes its cache, and the second pass reads that
    // cache; each pass uses a new object that loads the big chapter first.
    for (bool smallFromCache : {false, true}) {
        if (!smallFromCache)
            fs::remove(CachePath);
        auto reused = NewChapter();
        reused->LoadChapter(big.c_str());
        ASSERT_TRUE(reused->Loaded) << reused->ErrorText;
        reused->LoadChapter(ChapterPath.c_str());
        ASSERT_TRUE(reused->Loaded) << reused->ErrorText;
        ExpectSameModel(*fresh, *reused);
    }
}
