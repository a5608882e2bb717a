// Arbitrary bytes as a patch archive, extracted into a small client folder.
// On every input: nothing is written outside the target folder, no staging
// folder of its own stays, no member takes a name Zelvo keeps for itself, the
// level file is never written, no file gets setuid, setgid or sticky; and an
// archive that is refused leaves the target exactly as it was (names, kinds,
// modes, bytes).
#include "platform/Placement.h"
#include "platform/TemporaryName.h"
#include "platform/Unzip32.h"

#include <zip.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// Bigger archives say nothing new about the two properties and only fill the
// disk: they are not extracted (and no file may grow beyond this).
constexpr zip_uint64_t kTotalMaximo = 1 << 20;
constexpr zip_int64_t kMiembrosMaximo = 64;

// The private folder of this run, removed when the run ends.
class Carpeta {
public:
    Carpeta()
    {
        std::string patron = (fs::temp_directory_path() / "zelvo-fuzz-XXXXXX").string();
        if (!mkdtemp(patron.data()))
            std::abort();
        ruta = patron;
    }
    ~Carpeta()
    {
        std::error_code ec;
        fs::remove_all(ruta, ec);
    }
    Carpeta(const Carpeta&) = delete;
    Carpeta& operator=(const Carpeta&) = delete;

    fs::path ruta;
};

Carpeta scratch;

void Escribir(const fs::path& p, const std::string& datos, mode_t modo)
{
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (!f || std::fwrite(datos.data(), 1, datos.size(), f) != datos.size() || std::fclose(f) != 0)
        std::abort();
    if (::chmod(p.c_str(), modo) != 0)
        std::abort();
}

std::string Leer(const fs::path& p)
{
    std::string texto;
    if (std::FILE* f = std::fopen(p.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            texto.append(buffer, n);
        std::fclose(f);
    }
    return texto;
}

// The client folder sits two levels down, so that a member climbing out
// lands where it can be seen; beside it lie files it must not touch.
fs::path Arriba() { return scratch.ruta / "arriba"; }
fs::path Destino() { return Arriba() / "cliente"; }
fs::path Archivo() { return scratch.ruta / "Parche6.zip"; }

void Preparar()
{
    std::error_code ec;
    fs::remove_all(Arriba(), ec);
    fs::create_directories(Destino() / "Datos" / "Vacia");
    fs::create_directories(Destino() / "INIT");
    Escribir(Destino() / "INIT" / "Update.ini", "5\r\n", 0644);
    Escribir(Arriba() / "vecino.txt", "vecino", 0644);
    Escribir(Destino() / "a.txt", "el viejo a", 0640);
    Escribir(Destino() / "Lumbra.exe", "#!/bin/sh\n", 0755);
    Escribir(Destino() / "Datos" / "b.bin", std::string(300, 'b'), 0600);
}

// Every entry of the scratch folder but the archive: kind, mode and bytes.
std::map<fs::path, std::string> Estado()
{
    std::map<fs::path, std::string> estado;
    for (const auto& e : fs::recursive_directory_iterator(scratch.ruta)) {
        if (e.path() == Archivo())
            continue;
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) != 0)
            std::abort();
        std::string valor = std::to_string(st.st_mode);
        if (S_ISREG(st.st_mode))
            valor += ' ' + Leer(e.path());
        estado[e.path()] = valor;
    }
    return estado;
}

bool Dentro(const fs::path& p, const fs::path& carpeta)
{
    const fs::path r = p.lexically_relative(carpeta);
    return !r.empty() && *r.begin() != "..";
}

// Not extracted: what libzip cannot open, or what would write too much.
bool Extraible(const std::string& archivo)
{
    int codigo = 0;
    zip_t* z = zip_open(archivo.c_str(), ZIP_RDONLY, &codigo);
    if (!z)
        return true;  // refused by the extraction too: worth checking
    const zip_int64_t n = zip_get_num_entries(z, 0);
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < n && i < kMiembrosMaximo; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            total += st.size;
    }
    zip_discard(z);
    return n <= kMiembrosMaximo && total <= kTotalMaximo;
}

const std::map<fs::path, std::string>& Antes()
{
    static const std::map<fs::path, std::string> antes = [] {
        Preparar();
        return Estado();
    }();
    return antes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A member whose data lies about its size stops at the limit, refused.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite{};
    ::getrlimit(RLIMIT_FSIZE, &limite);
    limite.rlim_cur = std::max<rlim_t>(kTotalMaximo, 64 * 1024);
    ::setrlimit(RLIMIT_FSIZE, &limite);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::map<fs::path, std::string>& antes = Antes();
    Escribir(Archivo(), std::string(reinterpret_cast<const char*>(data), size), 0644);
    if (!Extraible(Archivo().string()))
        return 0;

    std::string error;
    const bool extraido = ExtractArchive(Archivo(), Destino(), error, nullptr,
                                         {{"INIT/Update.ini"}, {"INIT/Update.ini", "INIT/descarga"}});
    const std::map<fs::path, std::string> despues = Estado();
    if (!extraido && despues != antes)
        std::abort();  // a refused archive changed the target
    if (extraido != error.empty())
        std::abort();
    for (const auto& [ruta, valor] : despues) {
        if (!Dentro(ruta, Destino()) && (!antes.count(ruta) || antes.at(ruta) != valor))
            std::abort();  // written outside the target
        const std::string nombre = ruta.filename().string();
        if (ruta.parent_path() == Destino() && IsStagingName(nombre))
            std::abort();  // the staging folder stayed (no member may take its name)
        if (ruta.parent_path() == Destino() / "INIT"
            && (IsTemporaryBeside(nombre, "Update.ini") || IsTemporaryBeside(nombre, "descarga")))
            std::abort();  // a member took the name of a temporary of Zelvo's
        if (ruta == Destino() / "INIT" / "Update.ini" && valor != antes.at(ruta))
            std::abort();  // only Zelvo writes the level file
        if (std::stoul(valor) & (S_ISUID | S_ISGID | S_ISVTX))
            std::abort();
    }
    for (const auto& [ruta, valor] : antes)
        if (!Dentro(ruta, Destino()) && !despues.count(ruta))
            std::abort();  // removed outside the target
    if (extraido)
        Preparar();
    return 0;
}
