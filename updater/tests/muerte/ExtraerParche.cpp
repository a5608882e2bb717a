// One extraction, as Zelvo makes it (its own names kept), in a process of
// its own that a test can kill at any instant: ExtraerParche ARCHIVE TARGET
// (exit 0 when extracted, 1 when refused), or ExtraerParche --recuperar
// TARGET (only the recovery), or ExtraerParche --cuerpo FOLDER (a download's
// body file made there, written and read back: exit 0 when that worked and
// the folder showed no name meanwhile).
#include "platform/Placement.h"
#include "platform/TemporaryName.h"
#include "platform/Unzip32.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

int Cuerpo(const std::filesystem::path& carpeta)
{
    const int fd = CreateUnnamedFile((carpeta / "descarga").string());
    if (fd < 0)
        return 1;
    char leido[6] = {};
    const bool bien = ::write(fd, "cuerpo", 6) == 6 && ::pread(fd, leido, 6, 0) == 6
        && std::memcmp(leido, "cuerpo", 6) == 0 && std::filesystem::is_empty(carpeta);
    ::close(fd);
    return bien ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    if (std::strcmp(argv[1], "--cuerpo") == 0)
        return Cuerpo(argv[2]);
    std::string error;
    // As Zelvo extracts: the level file is its own, and beside it and a
    // download's body it keeps temporaries.
    const OwnNames propios{{"INIT/Update.ini"}, {"INIT/Update.ini", "INIT/descarga"}};
    const bool bien = std::strcmp(argv[1], "--recuperar") == 0
        ? RecoverInterrupted(argv[2], error)
        : ExtractArchive(argv[1], argv[2], error, nullptr, propios);
    if (!bien)
        std::fprintf(stderr, "%s\n", error.c_str());
    return bien ? 0 : 1;
}
