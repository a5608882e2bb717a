// One extraction, as Zelvo makes it, in a process of its own that a test can
// kill at any instant: ExtraerParche ARCHIVE TARGET (exit 0 when extracted,
// 1 when refused), or ExtraerParche --recuperar TARGET (only the recovery).
#include "platform/Placement.h"
#include "platform/Unzip32.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::string error;
    const bool bien = std::strcmp(argv[1], "--recuperar") == 0 ? RecoverInterrupted(argv[2], error)
                                                                : ExtractArchive(argv[1], argv[2], error);
    if (!bien)
        std::fprintf(stderr, "%s\n", error.c_str());
    return bien ? 0 : 1;
}
