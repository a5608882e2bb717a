// Shared by the fuzz targets: a private scratch folder and what is done with
// a chapter once it has loaded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "KivoChapter.h"

namespace fuzz {

inline const std::filesystem::path& ScratchDir()
{
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kivo-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        std::atexit([] { std::error_code ec; std::filesystem::remove_all(ScratchDir(), ec); });
        return std::filesystem::path(pattern);
    }();
    return dir;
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

// Checks the promises of a successful load; composition of names is added
// here once the generator exists.
inline void ExerciseLoadedChapter(TKivoChapter& chapter)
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
}

} // namespace fuzz
