// Extractions killed at every instant of their moves, their rollback and
// their cleanup: after the kill and one more extraction the client is all old
// (a patch that fails) or all new (one that applies), byte for byte, and no
// staging folder is left anywhere.
#include "Cliente.h"
#include "muerte/Matar.h"
#include "platform/ReplaceFile.h"
#include "platform/TemporaryName.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Escenario {
    const char* nombre;
    bool falla;                // the last member cannot be placed: the patch is rolled back
    bool otroDisco = false;    // "Mapas" is a link to a folder on another file system
    bool sinIntercambio = false;  // the file system lacks RENAME_EXCHANGE
    bool sinEnlaces = false;   // ... and hard links
    bool sinAnonimos = false;  // ... or lacks unnamed files (O_TMPFILE)
};

// The shim's switches for the scenario, and more.
std::vector<std::string> Entorno(const Escenario& e, const std::vector<std::string>& mas = {})
{
    std::vector<std::string> entorno{std::string("ZELVO_SIN_INTERCAMBIO=") + (e.sinIntercambio ? "1" : "0"),
                                     std::string("ZELVO_SIN_ENLACES=") + (e.sinEnlaces ? "1" : "0"),
                                     std::string("ZELVO_SIN_ANONIMOS=") + (e.sinAnonimos ? "1" : "0")};
    entorno.insert(entorno.end(), mas.begin(), mas.end());
    return entorno;
}

Fin Ejecutar(const std::vector<std::string>& argumentos, const Escenario& e, long matarEn)
{
    return ExtraerMatando(argumentos, matarEn, Entorno(e));
}

std::string Leer(const fs::path& p)
{
    std::ostringstream s;
    s << std::ifstream(p, std::ios::binary).rdbuf();
    return s.str();
}

// The staging folder directly in a folder, or an empty path.
fs::path Preparacion(const fs::path& carpeta)
{
    std::error_code ec;
    for (fs::directory_iterator i(carpeta, ec), fin; !ec && i != fin; i.increment(ec))
        if (IsStagingName(i->path().filename().string()))
            return i->path();
    return fs::path();
}

void Escribir(const fs::path& p, const std::string& datos, mode_t modo)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << datos;
    fs::permissions(p, fs::perms(modo));
}

class Interrupcion : public ::testing::Test {
protected:
    QTemporaryDir raiz;
    fs::path cliente = fs::path(raiz.path().toStdString()) / "cliente";
    fs::path archivo = fs::path(raiz.path().toStdString()) / "Parche6.zip";
    std::unique_ptr<QTemporaryDir> otro;  // on another file system
    fs::path mapas;

    void SetUp() override { ::umask(022); }

    // True when /dev/shm is another file system than the client's.
    bool OtroDisco()
    {
        otro = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/zelvo-XXXXXX"));
        struct stat a, b;
        if (!otro->isValid() || ::stat(otro->path().toLocal8Bit().constData(), &a) != 0
            || ::stat(raiz.path().toLocal8Bit().constData(), &b) != 0 || a.st_dev == b.st_dev)
            return false;
        mapas = fs::path(otro->path().toStdString()) / "mapas";
        return true;
    }

    void Preparar(const Escenario& e)
    {
        fs::remove_all(cliente);
        Escribir(cliente / "a.txt", "el viejo a", 0640);
        Escribir(cliente / "Datos" / "b.bin", std::string(5000, 'v'), 0600);
        Escribir(cliente / "Lumbra.exe", "#!/bin/sh\nexit 0\n", 0755);
        if (e.otroDisco) {
            fs::remove_all(mapas);
            Escribir(mapas / "m1.map", "el viejo mapa", 0644);
            fs::create_directory_symlink(mapas, cliente / "Mapas");
        }
    }

    void Parche(const Escenario& e)
    {
        // a.txt twice: only the last is placed, as unpacking in order leaves it.
        std::vector<std::pair<QString, QByteArray>> miembros{
            {QStringLiteral("a.txt"), "primero"},
            {QStringLiteral("Datos/b.bin"), QByteArray(100, 'n')},
            {QStringLiteral("Nueva/Mas/c.txt"), "c"},
            {QStringLiteral("./a.txt"), "nuevo"},
            {QStringLiteral("Lumbra.exe"), "nuevo cliente"},
            {QStringLiteral("Vacia/"), QByteArray()},
        };
        if (e.otroDisco) {
            miembros.emplace_back(QStringLiteral("Mapas/m1.map"), "el nuevo mapa");
            miembros.emplace_back(QStringLiteral("Mapas/Nuevo/m2.map"), "otro mapa");
        }
        if (e.falla)  // too long a name for the file system: only its move fails
            miembros.emplace_back(QString(300, QLatin1Char('x')), "largo");
        const QByteArray zip =
            Zip(miembros, false, {{QStringLiteral("Lumbra.exe"), ZIP_OPSYS_UNIX, 0100644u << 16}});
        std::ofstream(archivo, std::ios::binary | std::ios::trunc).write(zip.constData(), zip.size());
    }

    // Every entry of the client and of the other disk: kind, mode, bytes.
    std::map<std::string, std::string> Estado() const
    {
        std::map<std::string, std::string> estado;
        AnotarEstado(cliente, "cliente", estado);
        if (!mapas.empty())
            AnotarEstado(mapas, "otro", estado);
        return estado;
    }

    void Recorrer(const Escenario& e)
    {
        SCOPED_TRACE(e.nombre);
        Parche(e);
        Preparar(e);
        const auto viejo = Estado();
        ASSERT_EQ(Ejecutar({archivo.string(), cliente.string()}, e, 0).codigo, e.falla ? 1 : 0);
        const auto nuevo = Estado();
        ASSERT_EQ(nuevo == viejo, e.falla);
        if (!e.falla) {
            ASSERT_EQ(Leer(cliente / "a.txt"), "nuevo");
        }
        const auto& esperado = e.falla ? viejo : nuevo;
        for (long n = 1;; ++n) {
            ASSERT_LT(n, 2000) << "never ran to its end";
            Preparar(e);
            const Fin fin = Ejecutar({archivo.string(), cliente.string()}, e, n);
            if (!fin.matado) {
                // Past the last call: the run ended as the uninterrupted one.
                EXPECT_EQ(fin.codigo, e.falla ? 1 : 0);
                EXPECT_EQ(Estado(), esperado);
                EXPECT_GT(n, 10);
                break;
            }
            if (n % 2) {
                // The start of an update recovers on its own...
                EXPECT_EQ(Ejecutar({"--recuperar", cliente.string()}, e, 0).codigo, 0) << "kill " << n;
                const auto recuperado = Estado();
                EXPECT_TRUE(recuperado == viejo || (!e.falla && recuperado == nuevo)) << "kill " << n;
            }
            // ... and so does the next extraction, before it stages anything.
            EXPECT_EQ(Ejecutar({archivo.string(), cliente.string()}, e, 0).codigo, e.falla ? 1 : 0) << "kill " << n;
            EXPECT_EQ(Estado(), esperado) << "kill " << n;
            if (HasFailure())
                return;
        }
    }
};

// Each scenario is a test of its own: walking every instant of one takes long.
class InterrupcionEnUnDisco : public Interrupcion, public ::testing::WithParamInterface<Escenario> {};
class InterrupcionEnOtroDisco : public Interrupcion, public ::testing::WithParamInterface<Escenario> {};

const Escenario kEnUnDisco[] = {
    {"a patch that applies", false},
    {"a patch that is rolled back", true},
    {"rolled back without exchange", true, false, true},
    {"rolled back without exchange or links", true, false, true, true},
    {"without unnamed files", false, false, false, false, true},
};

const Escenario kEnOtroDisco[] = {
    {"another disk, a patch that applies", false, true},
    {"another disk, a patch that is rolled back", true, true},
    {"another disk without unnamed files", false, true, false, false, true},
};

void PrintTo(const Escenario& e, std::ostream* salida)
{
    *salida << e.nombre;
}

// "a patch that applies" -> APatchThatApplies.
std::string NombreDe(const ::testing::TestParamInfo<Escenario>& info)
{
    std::string nombre;
    bool inicio = true;
    for (const char* c = info.param.nombre; *c; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c))) {
            inicio = true;
            continue;
        }
        nombre += inicio ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
        inicio = false;
    }
    return nombre;
}

TEST_P(InterrupcionEnUnDisco, AKillAtAnyInstantLeavesTheClientAllOldOrAllNew)
{
    Recorrer(GetParam());
}

TEST_P(InterrupcionEnOtroDisco, AFolderOnAnotherDiskIsPatchedAndRolledBackToo)
{
    if (!OtroDisco())
        GTEST_SKIP() << "/dev/shm is missing or on the same file system as " << raiz.path().toStdString();
    Recorrer(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Escenarios, InterrupcionEnUnDisco, ::testing::ValuesIn(kEnUnDisco), NombreDe);
INSTANTIATE_TEST_SUITE_P(Escenarios, InterrupcionEnOtroDisco, ::testing::ValuesIn(kEnOtroDisco), NombreDe);

// "Mapas" links to another disk, which is away at the next start (a
// removable disk not yet mounted): what an undo needs stays until it is back,
// and then the client ends all old (killed while the files were moved) or
// all new (killed while the replaced files were removed), with no staging
// folder left on either disk.
TEST_F(Interrupcion, AnotherDiskAwayAtTheNextStartKeepsWhatTheUndoNeeds)
{
    if (!OtroDisco())
        GTEST_SKIP() << "/dev/shm is missing or on the same file system as " << raiz.path().toStdString();
    const Escenario e{"another disk", false, true};
    Parche(e);
    Preparar(e);
    const auto viejo = Estado();
    ASSERT_EQ(Ejecutar({archivo.string(), cliente.string()}, e, 0).codigo, 0);
    const auto nuevo = Estado();
    const std::string datosNuevos(100, 'n');
    struct Caso {
        const char* nombre;
        std::function<bool()> matado;  // the kill came at the instant wanted
        bool aplicado;
    } casos[] = {
        {"killed while the files were moved",
         [&] { return Leer(cliente / "Datos" / "b.bin") == datosNuevos && Leer(cliente / "Lumbra.exe") != "nuevo cliente"; },
         false},
        {"killed while the replaced files were removed",
         [&] {
             const fs::path principal = Preparacion(cliente);
             return !principal.empty() && !fs::exists(principal / "plan") && !Preparacion(mapas).empty()
                 && fs::exists(mapas / "Nuevo" / "m2.map");
         },
         true},
    };
    const fs::path fuera = mapas.string() + "-fuera";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        long n = 1;
        for (;; ++n) {
            ASSERT_LT(n, 2000) << "no kill came at that instant";
            Preparar(e);
            ASSERT_TRUE(Ejecutar({archivo.string(), cliente.string()}, e, n).matado);
            if (c.matado())
                break;
        }
        SCOPED_TRACE("kill " + std::to_string(n));
        fs::rename(mapas, fuera);
        std::map<std::string, std::string> antes, despues;
        AnotarEstado(cliente, "cliente", antes);
        AnotarEstado(fuera, "otro", antes);
        // The start cannot undo now; the next extraction is refused meanwhile.
        EXPECT_EQ(Ejecutar({"--recuperar", cliente.string()}, e, 0).codigo, c.aplicado ? 0 : 1);
        if (!c.aplicado) {
            EXPECT_EQ(Ejecutar({archivo.string(), cliente.string()}, e, 0).codigo, 1);
        }
        AnotarEstado(cliente, "cliente", despues);
        AnotarEstado(fuera, "otro", despues);
        if (c.aplicado) {
            // Only the replaced files of the client's own disk are gone.
            EXPECT_FALSE(Preparacion(cliente).empty());
            EXPECT_FALSE(Preparacion(fuera).empty());
            std::erase_if(antes, [](const auto& x) { return x.first.starts_with("cliente/.descomprimiendo-"); });
            std::erase_if(despues, [](const auto& x) { return x.first.starts_with("cliente/.descomprimiendo-"); });
        }
        EXPECT_EQ(despues, antes);
        fs::rename(fuera, mapas);
        EXPECT_EQ(Ejecutar({"--recuperar", cliente.string()}, e, 0).codigo, 0);
        EXPECT_EQ(Estado(), c.aplicado ? nuevo : viejo);
    }
}

// While the first extraction is stopped half-way through its moves, a
// second one (stopped, where it gets so far, at the same call) moves
// nothing; whichever goes on first, the client ends all old.
TEST_F(Interrupcion, ASecondExtractionMovesNothingWhileTheFirstPlaces)
{
    const Escenario e{"a patch that is rolled back", true};
    Parche(e);
    Preparar(e);
    const auto viejo = Estado();
    const std::vector<std::string> extraer{archivo.string(), cliente.string()};
    auto lanzarParada = [&](long n, bool& parada) {
        const pid_t pid = LanzarExtraccion(extraer, 0, Entorno(e, {"ZELVO_PARAR_EN=" + std::to_string(n)}));
        int estado = 0;
        parada = ::waitpid(pid, &estado, WUNTRACED) == pid && WIFSTOPPED(estado);
        return std::make_pair(pid, WIFEXITED(estado) ? WEXITSTATUS(estado) : -1);
    };
    for (long n = 1;; ++n) {
        ASSERT_LT(n, 2000) << "never stopped half-way through its moves";
        Preparar(e);
        bool parada = false;
        const pid_t primera = lanzarParada(n, parada).first;
        ASSERT_TRUE(parada) << "ended before its call " << n;
        if (Leer(cliente / "Datos" / "b.bin") != std::string(100, 'n') || Leer(cliente / "Lumbra.exe") == "nuevo cliente") {
            ::kill(primera, SIGCONT);
            EXPECT_EQ(Esperar(primera).codigo, 1);
            continue;
        }
        SCOPED_TRACE("stopped at call " + std::to_string(n));
        const auto aMedias = Estado();
        EXPECT_EQ(Ejecutar({"--recuperar", cliente.string()}, e, 0).codigo, 0);
        bool segundaParada = false;
        const auto [segunda, codigo] = lanzarParada(n, segundaParada);
        EXPECT_FALSE(segundaParada);
        if (!segundaParada) {
            EXPECT_EQ(codigo, 1);
        }
        EXPECT_EQ(Estado(), aMedias);
        ::kill(primera, SIGCONT);
        EXPECT_EQ(Esperar(primera).codigo, 1);
        if (segundaParada) {
            ::kill(segunda, SIGCONT);
            Esperar(segunda);
        }
        EXPECT_EQ(Estado(), viejo);
        break;
    }
}

// Stopped just before it removes its plan, an extraction has every new file
// in place and its plan still kept; let go on, it ends as one never stopped.
TEST_F(Interrupcion, BeforeThePlanGoesEveryNewFileIsInPlace)
{
    const Escenario e{"a patch that applies", false};
    Parche(e);
    Preparar(e);
    ASSERT_EQ(Ejecutar({archivo.string(), cliente.string()}, e, 0).codigo, 0);
    const auto nuevo = Estado();
    Preparar(e);
    const pid_t pid = LanzarExtraccion({archivo.string(), cliente.string()}, 0,
                                       Entorno(e, {"ZELVO_PARAR_ANTES=unlink:/plan"}));
    ASSERT_TRUE(Parado(pid)) << "ended without removing its plan";
    const fs::path preparacion = Preparacion(cliente);
    EXPECT_TRUE(fs::exists(preparacion / "plan")) << preparacion;
    auto aMedias = Estado();
    std::erase_if(aMedias, [](const auto& x) { return x.first.starts_with("cliente/.descomprimiendo-"); });
    EXPECT_EQ(aMedias, nuevo);
    ::kill(pid, SIGCONT);
    EXPECT_EQ(Esperar(pid).codigo, 0);
    EXPECT_EQ(Estado(), nuevo);
}

// A patch that fails part-way, whose rollback cannot put an old file back,
// or whose move failed in a way that does not tell whether it was done: the
// staging folder stays, with its plan and every old file it holds, and the
// extraction fails; the next start puts everything back. A move reported as
// failed after it was done, where the staged name tells so, is rolled back
// in the same run.
TEST_F(Interrupcion, WhatARollbackCannotPutBackOrTellStaysForTheNextStart)
{
    struct Caso {
        const char* nombre;
        Escenario escenario;
        const char* shim;
        bool queda;  // the staging folder stays after the failed extraction
    } casos[] = {
        // Datos/b.bin is member 1: its old file is kept as antes-1.
        {"an old file that cannot be put back", {"", true, false, true}, "ZELVO_FALLA_EN=rename:antes-1:5", true},
        {"an exchange reported as failed after it was done", {"", false}, "ZELVO_FALLA_TRAS=rename:Lumbra.exe:5",
         true},
        {"a rename reported as failed after it was done", {"", false, false, true}, "ZELVO_FALLA_TRAS=rename:c.txt:5",
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Parche(c.escenario);
        Preparar(c.escenario);
        const auto viejo = Estado();
        EXPECT_EQ(ExtraerMatando({archivo.string(), cliente.string()}, 0, Entorno(c.escenario, {c.shim})).codigo, 1);
        const fs::path preparacion = Preparacion(cliente);
        if (c.queda) {
            EXPECT_TRUE(fs::exists(preparacion / "plan")) << preparacion;
            EXPECT_NE(Estado(), viejo);
            EXPECT_EQ(Ejecutar({"--recuperar", cliente.string()}, c.escenario, 0).codigo, 0);
        } else {
            EXPECT_TRUE(preparacion.empty()) << preparacion;
        }
        EXPECT_EQ(Estado(), viejo);
    }
}

// A download's body file has no name, also where the file system lacks
// unnamed files; a kill in the instant it had one leaves a temporary that the
// start removes.
TEST_F(Interrupcion, ADownloadsBodyFileLeavesNothingBehind)
{
    const fs::path init = cliente / "INIT";
    fs::create_directories(init);
    for (const bool sinAnonimos : {false, true}) {
        SCOPED_TRACE(sinAnonimos ? "without unnamed files" : "with unnamed files");
        const Escenario e{"", false, false, false, false, sinAnonimos};
        EXPECT_EQ(Ejecutar({"--cuerpo", init.string()}, e, 0).codigo, 0);
        EXPECT_TRUE(fs::is_empty(init));
    }
    const Escenario e{"without unnamed files", false, false, false, false, true};
    ASSERT_TRUE(Ejecutar({"--cuerpo", init.string()}, e, 1).matado);
    std::vector<std::string> quedan;
    for (const auto& entrada : fs::directory_iterator(init))
        quedan.push_back(entrada.path().filename().string());
    ASSERT_EQ(quedan.size(), 1u);
    EXPECT_TRUE(IsTemporaryBeside(quedan[0], "descarga")) << quedan[0];
    RemoveReplaceLeftovers(QString::fromStdString((init / "descarga").string()));
    EXPECT_TRUE(fs::is_empty(init));
}

}  // namespace
