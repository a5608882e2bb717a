// Arbitrary bytes as a compiled chapter: either as the cache of a fixed
// chapter file (checksum patched so the image is consulted) or handed in
// directly. A refused image must fall back to a compile.
#include "FuzzSupport.h"

#include <algorithm>
#include <vector>

namespace {

const char* const Chapter = "TITLE \"F\";\r\nLINE1 \"a\";\r\nLINE2 \"b\";\r\nDATE \"d\";\r\nGENOPT \"statgen\";\r\n"
                            "NAMES \"Anna\" \"Maria\" \"Bert\";\r\n";

std::string ChapterPath;
std::uint8_t Checksum = 0;
TByteImage FixedModel;  // the image of the fixed chapter's own model

void Prepare()
{
    if (!ChapterPath.empty())
        return;
    ChapterPath = fuzz::WriteFile("fixed.kvo", reinterpret_cast<const std::uint8_t*>(Chapter),
        std::char_traits<char>::length(Chapter));
    fuzz::Chapter().LoadChapter(ChapterPath.c_str());
    // The checksum the loader computes is the one the first load wrote.
    FILE* f = std::fopen((fuzz::ScratchDir() / "fixed.qch").string().c_str(), "rb");
    if (!f || std::fseek(f, 1, SEEK_SET) != 0)
        std::abort();
    Checksum = static_cast<std::uint8_t>(std::fgetc(f));
    std::fclose(f);
    FixedModel = fuzz::Chapter().BuildCompiledImage(Checksum);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Prepare();
    std::vector<std::uint8_t> image(data, data + size);
    const bool handIn = size > 0 && (data[0] & 1);
    if (image.size() >= 3) {
        image[0] = 0;
        image[1] = Checksum;
        image[2] = (data[2] & 1) ? 1 : 2;
    }
    if (handIn && image.size() >= 7)
        std::copy_n("Kivo", 4, image.begin() + 3);
    TKivoChapter& chapter = fuzz::Chapter();
    if (handIn) {
        chapter.LoadChapter(fuzz::WriteFile("alone.qch", image.data(), image.size()).c_str());
    } else {
        fuzz::WriteFile("fixed.qch", image.data(), image.size());
        chapter.LoadChapter(ChapterPath.c_str());
        if (!chapter.Loaded)
            std::abort(); // a chapter file that compiles always loads
    }
    // Most images are refused and give the fixed chapter's model, whose names
    // differ only by the options: one name is enough for those.
    const bool fixedModel = !handIn && chapter.Loaded && chapter.BuildCompiledImage(Checksum) == FixedModel;
    fuzz::ExerciseLoadedChapter(chapter, data, size, fixedModel ? 1 : 3);
    return 0;
}
