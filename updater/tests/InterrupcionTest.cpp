// Extractions killed at every instant of their moves, their rollback and
// their cleanup: after the kill and one more extraction the client is all old
// (a patch that fails) or all new (one that applies), byte for byte, and no
// staging folder is left anywhere.
#include "Cliente.h"
#include "muerte/Matar.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Escenario {
    const char* nombre;
    bool falla;           // the last member cannot be placed: the patch is rolled back
    bool otroDisco;       // "Mapas" is a link to a folder on another file system
    bool sinIntercambio;  // the file system lacks RENAME_EXCHANGE
    bool sinEnlaces;      // ... and hard links
};

Fin Ejecutar(const std::vector<std::string>& argumentos, const Escenario& e, long matarEn)
{
    return ExtraerMatando(argumentos, matarEn,
                          {std::string("ZELVO_SIN_INTERCAMBIO=") + (e.sinIntercambio ? "1" : "0"),
                           std::string("ZELVO_SIN_ENLACES=") + (e.sinEnlaces ? "1" : "0")});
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
        std::vector<std::pair<QString, QByteArray>> miembros{
            {QStringLiteral("a.txt"), "nuevo"},
            {QStringLiteral("Datos/b.bin"), QByteArray(100, 'n')},
            {QStringLiteral("Nueva/Mas/c.txt"), "c"},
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

TEST_F(Interrupcion, AKillAtAnyInstantLeavesTheClientAllOldOrAllNew)
{
    const Escenario escenarios[] = {
        {"a patch that applies", false, false, false, false},
        {"a patch that is rolled back", true, false, false, false},
        {"rolled back without exchange", true, false, true, false},
        {"rolled back without exchange or links", true, false, true, true},
    };
    for (const Escenario& e : escenarios)
        Recorrer(e);
}

TEST_F(Interrupcion, AFolderOnAnotherDiskIsPatchedAndRolledBackToo)
{
    if (!OtroDisco())
        GTEST_SKIP() << "/dev/shm is missing or on the same file system as " << raiz.path().toStdString();
    for (const Escenario& e : {Escenario{"another disk, a patch that applies", false, true, false, false},
                               Escenario{"another disk, a patch that is rolled back", true, true, false, false}})
        Recorrer(e);
}

}  // namespace
