// Compiling a chapter against loading it from its compiled chapter, for
// 300, 3000 and 30000 sample names, and making a new chapter object. Prints
// the compile/cache-load ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "KivoChapter.h"

namespace fs = std::filesystem;

namespace {

// A chapter of `count` invented names made of syllables: enough variety for
// hundreds of elements and pairs, well inside the model's limits.
std::string MakeChapterText(int count)
{
    // Each word is syllables of one onset and one nucleus, followed by one coda. Two nuclei are
    // single bytes above 127, so the names also carry letters outside plain ASCII.
    static const char* const onsets[] = {"B", "BR", "D", "DR", "F", "G", "GR", "H", "K", "KR", "L", "M",
                                         "N", "P", "R", "S", "ST", "T", "TH", "TR", "V", "W", "Z", "SCH"};
    static const char* const nuclei[] = {"A", "E", "I", "O", "U", "AI", "EA", "IO", "OU", "Y", "\xC4", "\xD6"};
    // Three of the twelve codas are empty, so about one word in four ends on its nucleus.
    static const char* const codas[] = {"", "", "", "N", "R", "L", "S", "ND", "RN", "LD", "ST", "K"};
    // A fixed seed makes MakeChapterText give the same text for the same count. The compile and
    // cache-load benchmarks of one size therefore read an identical chapter.
    std::mt19937 random(12345);
    // pick returns one entry of whichever table it is given, chosen by the generator's next value
    // modulo the table length.
    auto pick = [&](const auto& table) { return table[random() % std::size(table)]; };
    std::string names;
    for (int i = 0; i < count; ++i) {
        std::string name;
        // About one name in eight has two words. A randomly chosen space or hyphen joins them.
        const int words = random() % 8 == 0 ? 2 : 1;
        for (int w = 0; w < words; ++w) {
            if (w)
                name += random() % 2 ? " " : "-";
            // One to three syllables, each of 2 to 5 letters (onset up to 3, nucleus up to 2),
            // plus a coda of up to 2 letters. A word therefore runs from 2 letters (B, A, empty
            // coda) to 3*5+2 = 17 letters.
            const int syllables = 1 + random() % 3;
            for (int s = 0; s < syllables; ++s)
                name += std::string(pick(onsets)) + pick(nuclei);
            name += pick(codas);
        }
        // Each name is quoted. For i = 0, 8, 16 and so on, the name starts a new indented line, so
        // the first name sits on its own line below NAMES; the others follow after a single space.
        names += (i % 8 ? " \"" : "\r\n  \"") + name + "\"";
    }
    // The header holds the tags the loader requires, a special consonant group with the soft
    // option, and both generation modes. The list closes with the semicolon end mark.
    return "TITLE \"Bench\";\r\nLINE1 \"Generated\";\r\nLINE2 \"names\";\r\nDATE \"2026\";\r\n"
           "SPCCON \"<SCH> soft\";\r\nGENOPT \"STRUCTGEN STATGEN\";\r\nNAMES" + names + ";\r\n";
}

// Files of one benchmark size: a folder in the system temp directory named after the count, the
// chapter text inside it, and the path where a load writes the compiled chapter.
struct TBenchChapter {
    fs::path Dir, Chapter, Cache;
    explicit TBenchChapter(int count)
    {
        Dir = fs::temp_directory_path() / ("kivo-bench-" + std::to_string(count));
        fs::create_directories(Dir);
        Chapter = Dir / "bench.kvo";
        Cache = Dir / "bench.qch";
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before any load.
        std::ofstream(Chapter, std::ios::binary) << MakeChapterText(count);
    }
    ~TBenchChapter()
    {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(Dir, ec);
    }
};

void BM_Compile(benchmark::State& state)
{
    TBenchChapter files(static_cast<int>(state.range(0)));
    // One object serves every iteration, so its construction stays out of the timing.
    // BM_NewChapter measures construction on its own.
    auto chapter = std::make_unique<TKivoChapter>(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        // Removing the compiled chapter outside the timing forces every timed load to compile the
        // text again.
        fs::remove(files.Cache);
        state.ResumeTiming();
        chapter->LoadChapter(files.Chapter.string().c_str());
        if (!chapter->Loaded)
            state.SkipWithError(chapter->ErrorText.c_str());
    }
}

void BM_CacheLoad(benchmark::State& state)
{
    TBenchChapter files(static_cast<int>(state.range(0)));
    auto chapter = std::make_unique<TKivoChapter>(nullptr);
    // This untimed load compiles the chapter and writes the cache that every timed load then
    // finds. cache_bytes reports the size of that file.
    chapter->LoadChapter(files.Chapter.string().c_str());
    state.counters["cache_bytes"] = static_cast<double>(fs::file_size(files.Cache));
    for (auto _ : state) {
        chapter->LoadChapter(files.Chapter.string().c_str());
        if (!chapter->Loaded)
            state.SkipWithError(chapter->ErrorText.c_str());
    }
}

// A new chapter object and its end, as the fuzz targets make one per input.
void BM_NewChapter(benchmark::State& state)
{
    for (auto _ : state) {
        auto chapter = std::make_unique<TKivoChapter>(nullptr);
        // DoNotOptimize keeps the construction and destruction from being optimized away as
        // unused.
        benchmark::DoNotOptimize(chapter.get());
    }
}

BENCHMARK(BM_NewChapter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Compile)->Arg(300)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheLoad)->Arg(300)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

// Prints the usual table, then compile time over cache-load time per size.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    // Run names look like BM_Compile/300. The part after the slash keys the size and the part
    // before it keys the benchmark, so both times for 300 meet in Times["300"]. BM_NewChapter has
    // no slash, and both substrings then give the whole name, so it lands under its own key with
    // no partner.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const auto slash = name.find('/');
            Times[name.substr(slash + 1)][name.substr(0, slash)] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // A size prints only when both benchmarks gave a time and the cache-load time is above
        // zero. The count checks come first, so operator[] never adds an empty entry, and the
        // division never sees zero.
        for (auto& [size, times] : Times)
            if (times.count("BM_Compile") && times.count("BM_CacheLoad") && times["BM_CacheLoad"] > 0)
                std::printf("names %6s: compile %.3f ms, cache load %.3f ms, ratio %.1f\n", size.c_str(),
                    times["BM_Compile"], times["BM_CacheLoad"], times["BM_Compile"] / times["BM_CacheLoad"]);
    }

private:
    std::map<std::string, std::map<std::string, double>> Times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
