// The names and generation logs of fixed random numbers, held against a record
// made by an earlier build: changes meant to make the generator faster must
// leave every name and every byte of every log as they were.
//
// To rewrite the record after a change that is meant to alter names, run
// this test with KIVO_WRITE_GENERATION_RECORD set to the record's path.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "GenerationFixture.h"

namespace fs = std::filesystem;

namespace {

std::string RecordPath() { return FixturePath("generation-record.txt"); }

std::uint64_t Fnv1a(std::uint64_t hash, const std::string& bytes)
{
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001B3ULL;
    }
    return hash;
}

struct TOptionSet {
    const char* Id;
    int Fit;
    bool Structural, Statistical, Prefixes, Suffixes;
};

constexpr TOptionSet OptionSets[] = {
    {"all3", 3, true, true, true, true},
    {"all2", 2, true, true, true, true},
    {"plain0", 0, false, true, false, false},
    {"uniform1", 1, true, false, true, true},
    {"nostruct3", 3, false, true, true, true},
};

std::vector<fs::path> Chapters()
{
    std::vector<fs::path> paths{KIVO_LARGE_CHAPTER};
    for (const auto& entry : fs::recursive_directory_iterator(KIVO_BOOKS_DIR))
        if (entry.path().extension() == ".kvo")
            paths.push_back(entry.path());
    std::sort(paths.begin() + 1, paths.end());
    return paths;
}

std::string Hex(std::uint64_t value)
{
    std::ostringstream s;
    s << std::hex << value;
    return s.str();
}

std::map<std::string, std::string> ReadRecord()
{
    std::map<std::string, std::string> record;
    std::ifstream in(RecordPath());
    for (std::string id, value; in >> id >> value;)
        record[id] = value;
    return record;
}

class GenerationRecord : public GenerationTest {
protected:
    // One line per chapter and option set: the hash of its names and the
    // hash of its logs, every third name with one of the chapter's letters.
    std::string Run(const fs::path& copy, const TOptionSet& set, bool logged)
    {
        TKivoChapter chapter(&Owner);
        chapter.LoadChapter(copy.string().c_str());
        EXPECT_TRUE(chapter.Loaded) << chapter.ErrorText;
        Random::Seed(7);
        GenerationOptions o;
        o.FitLevel = set.Fit;
        o.ValLevel = chapter.ValLevel;
        o.Structural = set.Structural;
        o.Statistical = set.Statistical;
        o.Prefixes = set.Prefixes;
        o.Suffixes = set.Suffixes;
        o.WriteLog = logged;
        const std::string letters = chapter.InitialLetters;
        std::uint64_t names = 0xCBF29CE484222325ULL, logs = names;
        for (int i = 0; i < 200; ++i) {
            o.InitialLetter = i % 3 || letters.empty() ? '*' : letters[(i / 3) % letters.size()];
            names = Fnv1a(names, chapter.ComposeName(o) + "\n");
            if (logged)
                logs = Fnv1a(logs, Log());
        }
        return Hex(names) + (logged ? "/" + Hex(logs) : "");
    }
};

TEST_F(GenerationRecord, NamesAndLogsAreThoseOfTheRecord)
{
    const char* write = std::getenv("KIVO_WRITE_GENERATION_RECORD");
    const auto record = ReadRecord();
    std::ofstream out;
    if (write)
        out.open(write, std::ios::trunc);
    for (const fs::path& source : Chapters()) {
        const std::string chapter = source.parent_path().filename().string() + "/" + source.stem().string();
        // The first load compiles, the others read the compiled chapter.
        const fs::path copy = Dir.Path() / "c.kvo";
        fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
        fs::remove(Dir.Path() / "c.qch");
        for (const TOptionSet& set : OptionSets) {
            const std::string id = chapter + ":" + set.Id;
            const std::string value = Run(copy, set, true);
            // Logging changes nothing of the names.
            EXPECT_EQ(value.substr(0, value.find('/')), Run(copy, set, false)) << id;
            if (write) {
                out << id << ' ' << value << '\n';
                continue;
            }
            const auto found = record.find(id);
            ASSERT_NE(found, record.end()) << id << " is not in " << RecordPath();
            EXPECT_EQ(value, found->second) << id;
        }
    }
}

} // namespace
