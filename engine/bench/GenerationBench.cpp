// Names per second for every sample chapter and for a large invented chapter
// shaped like a big real list (large.kvo, made by make_large_chapter.py), at
// fit level 3 with every option on, and the time of a page of 1000 names (the
// target is under 15 ms on the large chapter).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "KivoChapter.h"

namespace fs = std::filesystem;

namespace {

// A copy of one sample chapter in a scratch folder: loading writes its
// compiled chapter beside it.
struct TSampleChapter {
    fs::path Dir;
    std::unique_ptr<TKivoChapter> Chapter = std::make_unique<TKivoChapter>(nullptr);

    explicit TSampleChapter(const fs::path& source)
    {
        Dir = fs::temp_directory_path() / ("kivo-bench-names-" + source.stem().string());
        fs::create_directories(Dir);
        fs::copy_file(source, Dir / source.filename(), fs::copy_options::overwrite_existing);
        Chapter->LoadChapter((Dir / source.filename()).string().c_str());
    }
    ~TSampleChapter()
    {
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }
    GenerationOptions Options() const
    {
        GenerationOptions o;
        o.FitLevel = 3;
        o.ValLevel = Chapter->ValLevel;
        o.Structural = o.Statistical = o.Prefixes = o.Suffixes = true;
        return o;
    }
};

// Names composed per iteration: 1 for names per second, 1000 for a page.
template <int Names>
void BM_Compose(benchmark::State& state, const fs::path& source)
{
    TSampleChapter sample(source);
    if (!sample.Chapter->Loaded) {
        state.SkipWithError(sample.Chapter->ErrorText.c_str());
        return;
    }
    const GenerationOptions o = sample.Options();
    for (auto _ : state)
        for (int i = 0; i < Names; ++i)
            benchmark::DoNotOptimize(sample.Chapter->ComposeName(o));
    state.SetItemsProcessed(state.iterations() * Names);
}

void Register(const std::string& id, const fs::path& source)
{
    benchmark::RegisterBenchmark(("BM_Name/" + id).c_str(), BM_Compose<1>, source)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_Page1000/" + id).c_str(), BM_Compose<1000>, source)->Unit(benchmark::kMillisecond);
}

const bool Registered = [] {
    Register("large", KIVO_LARGE_CHAPTER);
    for (const auto& entry : fs::recursive_directory_iterator(KIVO_BOOKS_DIR)) {
        if (entry.path().extension() != ".kvo")
            continue;
        Register(fs::relative(entry.path(), KIVO_BOOKS_DIR).replace_extension().string(), entry.path());
    }
    return true;
}();

} // namespace
