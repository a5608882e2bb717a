// Every sample chapter composes names under every option set: each call ends
// with a non-empty name in display case, and a logged call's log ends with it.
#include <algorithm>
#include <filesystem>

#include "GenerationFixture.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> SampleChapters()
{
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(KIVO_BOOKS_DIR))
        if (entry.path().extension() == ".kvo")
            paths.push_back(fs::relative(entry.path(), KIVO_BOOKS_DIR).string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// First letter of every word upper case; with whole words (no "_" joins)
// every other letter lower case but the one after an inner hyphen.
bool InDisplayCase(const std::string& name, bool wholeWords)
{
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find(' ', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string word = name.substr(start, end - start);
        if (!word.empty() && Cp1252Upper(word[0]) != word[0])
            return false;
        for (std::size_t p = 1; wholeWords && p < word.size(); ++p) {
            const bool raised = p >= 2 && word[p - 1] == '-';
            if (word[p] != (raised ? Cp1252Upper(word[p]) : Cp1252Lower(word[p])))
                return false;
        }
        start = end + 1;
    }
    return true;
}

class SampleNames : public GenerationTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(SampleNames, EveryOptionSetGivesNamesInDisplayCase)
{
    fs::copy(fs::path(KIVO_BOOKS_DIR) / GetParam(), Dir.Path() / "c.kvo");
    TKivoChapter chapter(&Owner);
    chapter.LoadChapter((Dir.Path() / "c.kvo").string().c_str());
    ASSERT_TRUE(chapter.Loaded) << chapter.ErrorText;
    bool wholeWords = true;
    for (int t = 0; t < chapter.TemplateCount; ++t)
        wholeWords = wholeWords && chapter.Templates[t].find('_') == std::string::npos;
    const std::string letters = "*" + chapter.InitialLetters;

    for (int fit = 0; fit <= 3; ++fit) {
        for (int boxes = 0; boxes < 16; ++boxes) {
            GenerationOptions o;
            o.FitLevel = fit;
            o.ValLevel = chapter.ValLevel;
            o.Structural = boxes & 1;
            o.Statistical = boxes & 2;
            o.Prefixes = boxes & 4;
            o.Suffixes = boxes & 8;
            for (int i = 0; i < KIVO_NAMES_PER_OPTION_SET; ++i) {
                // Mostly any letter, every third name one of the chapter's initial letters.
                o.InitialLetter = i % 3 ? '*' : letters[i % letters.size()];
                o.WriteLog = i % 200 == 0;
                const std::string name = chapter.ComposeName(o);
                ASSERT_FALSE(name.empty());
                ASSERT_TRUE(InDisplayCase(name, wholeWords)) << name;
                if (o.WriteLog) {
                    ASSERT_TRUE(Log().ends_with("\r\n-> " + name)) << name;
                }
            }
        }
    }
}

// A chapter offers the first letters of its names: each of them must begin
// the names asked for with it, with the chapter's options, with every option
// and with none. The accent rules may rewrite a first letter for display, so
// they are left out here.
TEST_P(SampleNames, EveryOfferedInitialLetterBeginsTheNames)
{
    fs::copy(fs::path(KIVO_BOOKS_DIR) / GetParam(), Dir.Path() / "c.kvo");
    TKivoChapter chapter(&Owner);
    chapter.LoadChapter((Dir.Path() / "c.kvo").string().c_str());
    ASSERT_TRUE(chapter.Loaded) << chapter.ErrorText;
    chapter.PunctFlags = 0;
    GenerationOptions own;
    own.FitLevel = chapter.FitLevel;
    own.Structural = chapter.StructGen;
    own.Statistical = chapter.StatGen;
    own.Prefixes = chapter.Prefix;
    own.Suffixes = chapter.Suffix;
    for (GenerationOptions o : {own, AllOptions(3), GenerationOptions{}}) {
        o.ValLevel = chapter.ValLevel;
        for (char letter : chapter.InitialLetters) {
            o.InitialLetter = letter;
            for (int i = 0; i < 50; ++i) {
                const std::string name = chapter.ComposeName(o);
                ASSERT_EQ(name.substr(0, 1), std::string(1, letter))
                    << "fit " << o.FitLevel << (o.Structural ? " structural" : "") << (o.Prefixes ? " prefixes" : "") << ": "
                    << name;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Books, SampleNames, ::testing::ValuesIn(SampleChapters()),
    [](const ::testing::TestParamInfo<std::string>& info) {
        std::string id = info.param;
        std::replace_if(id.begin(), id.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return id;
    });

} // namespace
