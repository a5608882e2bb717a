// Arbitrary bytes as a chapter file, loaded twice: compiled, then (when the
// first load wrote one) from its compiled chapter.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::WriteFile("chapter.kvo", data, size);
    std::filesystem::remove(fuzz::ScratchDir() / "chapter.qch");
    TKivoChapter& chapter = fuzz::Chapter();
    chapter.LoadChapter(path.c_str());
    fuzz::ExerciseLoadedChapter(chapter, data, size);
    const bool compiled = chapter.Loaded;
    chapter.LoadChapter(path.c_str());
    if (chapter.Loaded != compiled)
        std::abort(); // the cache must give what the compile gave
    fuzz::ExerciseLoadedChapter(chapter, data, size);
    return 0;
}
