// Arbitrary bytes as a chapter file, loaded twice when it compiles: compiled,
// then from the compiled chapter the first load wrote, which must give back
// the very model that was written.
#include "ChapterText.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::WriteFile("chapter.kvo", data, size);
    const std::filesystem::path cache = fuzz::ScratchDir() / "chapter.qch";
    std::filesystem::remove(cache);
    TKivoChapter& chapter = fuzz::Chapter();
    chapter.LoadChapter(path.c_str());
    // A refused chapter writes no compiled chapter: a second load would only
    // repeat the first.
    if (!chapter.Loaded)
        return 0;
    const std::string written = fuzz::ReadFile(cache);
    // The loader reads no cache longer than this.
    if (written.size() > MaxCompiledImageSize(size))
        std::abort();
    fuzz::ExerciseLoadedChapter(chapter, data, size);
    chapter.LoadChapter(path.c_str());
    if (!chapter.Loaded)
        std::abort(); // the cache must give what the compile gave
    if (written.size() > 1) {
        const TByteImage image = chapter.BuildCompiledImage(static_cast<std::uint8_t>(written[1]));
        if (std::string(image.begin(), image.end()) != written)
            std::abort();
    }
    // The model is the one written, so one name checks what the image does not hold.
    fuzz::ExerciseLoadedChapter(chapter, data, size, 1);
    return 0;
}
