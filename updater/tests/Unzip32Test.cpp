#include "platform/Placement.h"
#include "platform/PlacementRecords.h"
#include "platform/Unzip32.h"

#include "Cliente.h"
#include "Disco.h"
#include "muerte/Matar.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// An archive with one member of the given UNIX file type, besides a good one.
QByteArray ZipConTipo(const char* nombre, mode_t tipo)
{
    QTemporaryDir d;
    const QByteArray ruta = QDir(d.path()).filePath(QStringLiteral("t.zip")).toLocal8Bit();
    int error = 0;
    zip_t* z = zip_open(ruta.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    static const char bueno[] = "bueno";
    static const char destino[] = "/etc/passwd";
    zip_file_add(z, "bueno.txt", zip_source_buffer(z, bueno, 5, 0), 0);
    const zip_int64_t i = zip_file_add(z, nombre, zip_source_buffer(z, destino, std::strlen(destino), 0), 0);
    zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (tipo | 0777) << 16);
    zip_close(z);
    QFile f(QString::fromLocal8Bit(ruta));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A stored archive whose member's bytes no longer match its CRC.
QByteArray ZipConCrcMalo()
{
    QByteArray z = Zip({{QStringLiteral("bueno.txt"), "bueno"},
                        {QStringLiteral("datos.bin"), QByteArray(4000, 'A')}},
                       true);
    const qsizetype i = z.indexOf(QByteArray(100, 'A'));
    z[i + 50] = 'B';
    return z;
}

class Extraccion : public ::testing::Test {
protected:
    QTemporaryDir raiz;
    fs::path destino = fs::path(raiz.path().toStdString()) / "cliente";
    fs::path archivo = fs::path(raiz.path().toStdString()) / "Parche6.zip";

    void SetUp() override { fs::create_directories(destino); }

    bool Extraer(const QByteArray& zip, std::string& error)
    {
        QFile f(QString::fromStdString(archivo.string()));
        f.open(QIODevice::WriteOnly);
        f.write(zip);
        f.close();
        // As Zelvo extracts: the level file is its own, and beside it and a
        // download's body it keeps temporaries.
        return ExtractArchive(archivo, destino, error, nullptr,
                              {{"INIT/Update.ini"}, {"INIT/Update.ini", "INIT/descarga"}});
    }

    static QByteArray Leer(const fs::path& p)
    {
        QFile f(QString::fromStdString(p.string()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void Escribir(const fs::path& p, const QByteArray& datos, mode_t modo)
    {
        fs::create_directories(p.parent_path());
        QFile f(QString::fromStdString(p.string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(datos);
        f.close();
        ASSERT_EQ(::chmod(p.c_str(), modo), 0);
    }

    static mode_t Modo(const fs::path& p)
    {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    // Every entry below the target: its kind, mode and content.
    std::map<std::string, std::string> Estado() const
    {
        std::map<std::string, std::string> estado;
        for (const auto& e : fs::recursive_directory_iterator(destino)) {
            const std::string tipo = e.is_directory() ? "carpeta " : "archivo ";
            estado[fs::relative(e.path(), destino).string()] =
                tipo + std::to_string(Modo(e.path())) + " " + Leer(e.path()).toStdString();
        }
        return estado;
    }

    // Everything below raiz but the archive, relative to raiz.
    std::vector<std::string> Contenido() const
    {
        std::vector<std::string> todo;
        for (const auto& e : fs::recursive_directory_iterator(raiz.path().toStdString()))
            if (e.path() != archivo)
                todo.push_back(e.path().lexically_relative(raiz.path().toStdString()).string());
        std::sort(todo.begin(), todo.end());
        return todo;
    }
};

TEST_F(Extraccion, RecreatesFoldersAndOverwritesFiles)
{
    fs::create_directories(destino / "Graficos");
    QFile viejo(QString::fromStdString((destino / "Graficos" / "boton.bmp").string()));
    viejo.open(QIODevice::WriteOnly);
    viejo.write("una version vieja y mas larga que la nueva");
    viejo.close();

    std::string error;
    ASSERT_TRUE(Extraer(Zip({{QStringLiteral("Graficos/boton.bmp"), "nuevo"},
                             {QStringLiteral("Mapas/Norte/mapa1.map"), QByteArray(70000, 'm')},
                             {QStringLiteral("Vacia/"), QByteArray()},
                             {QStringLiteral("./raiz.txt"), "r"}}),
                        error))
        << error;
    EXPECT_EQ(Leer(destino / "Graficos" / "boton.bmp"), "nuevo");
    EXPECT_EQ(Leer(destino / "Mapas" / "Norte" / "mapa1.map"), QByteArray(70000, 'm'));
    EXPECT_TRUE(fs::is_directory(destino / "Vacia"));
    EXPECT_EQ(Leer(destino / "raiz.txt"), "r");
    // No staging folder is left behind.
    EXPECT_EQ(Contenido(), (std::vector<std::string>{
                               "cliente", "cliente/Graficos", "cliente/Graficos/boton.bmp", "cliente/Mapas",
                               "cliente/Mapas/Norte", "cliente/Mapas/Norte/mapa1.map", "cliente/Vacia",
                               "cliente/raiz.txt"}));
}

TEST_F(Extraccion, RefusesTheWholeArchiveBeforeWritingAnything)
{
    const auto bueno = std::make_pair(QStringLiteral("bueno.txt"), QByteArray("bueno"));
    struct Caso {
        const char* nombre;
        QByteArray zip;
        const char* existente = nullptr;  // already in the target: a file, or a folder when it ends in '/'
    } casos[] = {
        {"climbs out", Zip({bueno, {QStringLiteral("../fuera.txt"), "x"}})},
        {"climbs out deeper", Zip({bueno, {QStringLiteral("Graficos/../../fuera.txt"), "x"}})},
        {"climbs out with backslashes", Zip({bueno, {QStringLiteral("..\\fuera.txt"), "x"}})},
        {"absolute", Zip({bueno, {QStringLiteral("/tmp/zelvo-absoluto.txt"), "x"}})},
        {"drive", Zip({bueno, {QStringLiteral("C:/fuera.txt"), "x"}})},
        {"symbolic link", ZipConTipo("enlace", S_IFLNK)},
        {"fifo", ZipConTipo("tuberia", S_IFIFO)},
        {"bad CRC", ZipConCrcMalo()},
        {"not a zip", QByteArray("<html>404</html>")},
        {"empty file", QByteArray()},
        {"cut short", Zip({bueno, {QStringLiteral("b.bin"), QByteArray(5000, 'b')}}, true).left(3000)},
        {"a file and a folder of one name", Zip({bueno, {QStringLiteral("a"), "1"}, {QStringLiteral("a/b.txt"), "2"}})},
        {"a folder member over a file", Zip({bueno, {QStringLiteral("Datos/"), QByteArray()}}), "Datos"},
        {"a member below a file", Zip({bueno, {QStringLiteral("Datos/x.txt"), "x"}}), "Datos"},
        {"a member over a folder", Zip({bueno, {QStringLiteral("Datos"), "x"}}), "Datos/"},
        {"folder: absolute", Zip({bueno, {QStringLiteral("/tmp/zelvo-carpeta/"), QByteArray()}})},
        {"folder: root", Zip({bueno, {QStringLiteral("/"), QByteArray()}})},
        {"folder: drive", Zip({bueno, {QStringLiteral("C:/"), QByteArray()}})},
        {"folder: climbs out", Zip({bueno, {QStringLiteral("../"), QByteArray()}})},
        {"folder: climbs out deeper", Zip({bueno, {QStringLiteral("Datos/../../"), QByteArray()}})},
        {"folder: climbs out with backslashes", Zip({bueno, {QStringLiteral("..\\..\\"), QByteArray()}})},
        // Names Zelvo keeps for itself: the next start would remove them.
        {"a staging folder", Zip({bueno, {QStringLiteral(".descomprimiendo-Ab12Cd/manual.txt"), "x"}})},
        {"a staging folder below a folder", Zip({bueno, {QStringLiteral("Mapas/.descomprimiendo-Zz99Yy/x.map"), "x"}})},
        {"a staging folder with backslashes", Zip({bueno, {QStringLiteral("Mapas\\.descomprimiendo-Zz99Yy\\x.map"), "x"}})},
        {"folder: a staging folder", Zip({bueno, {QStringLiteral(".descomprimiendo-Ab12Cd/"), QByteArray()}})},
        {"a file of a staging folder's name", Zip({bueno, {QStringLiteral("Datos/.descomprimiendo-000000"), "x"}})},
        {"the level file's temporary", Zip({bueno, {QStringLiteral("INIT/.Update.ini.zelvo-Ab12Cd"), "7"}})},
        {"a download's temporary", Zip({bueno, {QStringLiteral("INIT/.descarga.zelvo-Ab12Cd"), "x"}})},
    };
    for (const Caso& c : casos) {
        std::vector<std::string> antes{"cliente"};
        if (c.existente) {
            const std::string e = c.existente;
            if (e.back() == '/')
                fs::create_directories(destino / e);
            else
                QFile(QString::fromStdString((destino / e).string())).open(QIODevice::WriteOnly);
            antes.push_back("cliente/" + e.substr(0, e.find('/')));
        }
        std::string error;
        EXPECT_FALSE(Extraer(c.zip, error)) << c.nombre;
        EXPECT_FALSE(error.empty()) << c.nombre;
        EXPECT_EQ(Contenido(), antes) << c.nombre << ": " << error;
        fs::remove_all(destino);
        fs::create_directories(destino);
    }
    EXPECT_FALSE(fs::exists("/tmp/zelvo-absoluto.txt"));
    EXPECT_FALSE(fs::exists("/tmp/zelvo-carpeta"));
}

TEST_F(Extraccion, FilesGetTheRecordedModeOrKeepTheOneTheyReplace)
{
    const mode_t mascara = ::umask(022);
    Escribir(destino / "viejo-unix", "v", 0600);
    Escribir(destino / "viejo-windows", "v", 0750);
    Escribir(destino / "viejo-sin-bits", "v", 0700);
    constexpr int unix = ZIP_OPSYS_UNIX, windows = ZIP_OPSYS_DOS;
    struct Caso {
        const char* nombre;
        int sistema;
        quint32 externos;
        mode_t modo;
    } casos[] = {
        {"nuevo-unix", unix, 0107755u << 16, 0755},  // no setuid, setgid or sticky
        {"nuevo-unix-640", unix, 0100640u << 16, 0640},
        {"viejo-unix", unix, 0100755u << 16, 0755},  // what the archive records wins
        {"viejo-windows", windows, 0x20, 0750},       // nothing recorded: the old mode stays
        {"viejo-sin-bits", unix, 0100000u << 16, 0700},
        {"nuevo-windows", windows, 0x20, 0644},
        {"Datos/nuevo-unix", unix, 0100711u << 16, 0711},
    };
    std::vector<std::pair<QString, QByteArray>> miembros;
    std::vector<Atributos> atributos;
    for (const Caso& c : casos) {
        miembros.emplace_back(QString::fromLatin1(c.nombre), QByteArray("nuevo ") + c.nombre);
        atributos.push_back({QString::fromLatin1(c.nombre), c.sistema, c.externos});
    }
    std::string error;
    const bool extraido = Extraer(Zip(miembros, false, atributos), error);
    ::umask(mascara);
    ASSERT_TRUE(extraido) << error;
    for (const Caso& c : casos) {
        EXPECT_EQ(Modo(destino / c.nombre), c.modo) << c.nombre;
        EXPECT_EQ(Leer(destino / c.nombre), QByteArray("nuevo ") + c.nombre);
    }
}

TEST_F(Extraccion, AMoveThatFailsPartWayPutsEverythingBack)
{
    Escribir(destino / "a.txt", "el viejo a", 0640);
    Escribir(destino / "Datos" / "b.bin", QByteArray(5000, 'v'), 0600);
    Escribir(destino / "Lumbra.exe", "#!/bin/sh\nexit 0\n", 0755);
    const auto antes = Estado();
    // The last member's name is too long for the file system: only its move fails.
    const QByteArray zip = Zip({{QStringLiteral("a.txt"), "nuevo"},
                                {QStringLiteral("Datos/b.bin"), QByteArray(100, 'n')},
                                {QStringLiteral("Nueva/Mas/c.txt"), "c"},
                                {QStringLiteral("Lumbra.exe"), "nuevo"},
                                {QStringLiteral("Vacia/"), QByteArray()},
                                {QString(300, QLatin1Char('x')), "largo"}},
                               false, {{QStringLiteral("Lumbra.exe"), ZIP_OPSYS_UNIX, 0100644u << 16}});
    std::string error;
    EXPECT_FALSE(Extraer(zip, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(Estado(), antes);
}

TEST_F(Extraccion, NamesCloseToZelvosOwnAreExtracted)
{
    const char* nombres[] = {".descomprimiendo-corto/x", ".descomprimiendo-Ab12Cde/x", "descomprimiendo-Ab12Cd/x",
                             ".DESCOMPRIMIENDO-Ab12Cd/x", "Mapas/.descomprimiendo-Ab-2Cd", "INIT/Update.ini.bak",
                             "INIT/Update.ini.backup", "INIT/Update.ini.Ab12Cd", "INIT/Update.ini.zelvo-Ab12Cd",
                             "INIT/.Update.ini.zelvo-Ab12C", "INIT/.Update.ini.zelvo-Ab-2Cd",
                             "INIT/.Update.ini.Zelvo-Ab12Cd", ".Update.ini.zelvo-Ab12Cd", "INIT/descarga-Ab12Cd.tmp",
                             ".descarga.zelvo-Ab12Cd"};
    std::vector<std::pair<QString, QByteArray>> miembros;
    for (const char* n : nombres)
        miembros.emplace_back(QString::fromLatin1(n), QByteArray(n));
    std::string error;
    ASSERT_TRUE(Extraer(Zip(miembros), error)) << error;
    for (const char* n : nombres)
        EXPECT_EQ(Leer(destino / n), QByteArray(n));
}

// A destination gets one file, the last member that reaches it, as unpacking
// in order would leave it; the level file, which only Zelvo writes, gets
// none, in any spelling that reaches it. The other members apply.
TEST_F(Extraccion, EachFileIsWrittenOnceByTheLastMemberThatReachesIt)
{
    struct Caso {
        const char* nombre;
        std::vector<std::pair<QString, QByteArray>> miembros;
        std::map<std::string, QByteArray> esperado;  // below the client
    } casos[] = {
        {"the level file", {{QStringLiteral("INIT/Update.ini"), "8\r\n"}, {QStringLiteral("otro.txt"), "o"}},
         {{"INIT/Update.ini", "5\r\n"}, {"otro.txt", "o"}}},
        {"the level file, spelt otherwise",
         {{QStringLiteral("./INIT/Update.ini"), "8"}, {QStringLiteral("INIT\\Update.ini"), "8"},
          {QStringLiteral("INIT//./Update.ini"), "8"}, {QStringLiteral("otro.txt"), "o"}},
         {{"INIT/Update.ini", "5\r\n"}, {"otro.txt", "o"}}},
        {"the level file through a link", {{QStringLiteral("Enlace/Update.ini"), "8"}, {QStringLiteral("otro.txt"), "o"}},
         {{"INIT/Update.ini", "5\r\n"}, {"otro.txt", "o"}}},
        {"one file twice", {{QStringLiteral("a.txt"), "primero"}, {QStringLiteral("b.txt"), "b"}, {QStringLiteral("./a.txt"), "ultimo"}},
         {{"a.txt", "ultimo"}, {"b.txt", "b"}}},
        {"a new file twice", {{QStringLiteral("Nueva/c.txt"), "primero"}, {QStringLiteral("Nueva\\c.txt"), "ultimo"}},
         {{"Nueva/c.txt", "ultimo"}}},
        {"one file through a link", {{QStringLiteral("Datos/d.txt"), "primero"}, {QStringLiteral("Alias/d.txt"), "ultimo"}},
         {{"Datos/d.txt", "ultimo"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        fs::remove_all(destino);
        Escribir(destino / "INIT" / "Update.ini", "5\r\n", 0644);
        Escribir(destino / "a.txt", "viejo", 0644);
        Escribir(destino / "Datos" / "d.txt", "viejo", 0644);
        fs::create_directory_symlink("INIT", destino / "Enlace");
        fs::create_directory_symlink("Datos", destino / "Alias");
        std::string error;
        ASSERT_TRUE(Extraer(Zip(c.miembros), error)) << error;
        for (const auto& [ruta, datos] : c.esperado)
            EXPECT_EQ(Leer(destino / ruta), datos) << ruta;
        std::vector<std::string> esperados{"cliente", "cliente/Alias", "cliente/Datos", "cliente/Datos/d.txt",
                                           "cliente/Enlace", "cliente/INIT", "cliente/INIT/Update.ini",
                                           "cliente/a.txt"};
        for (const auto& [ruta, datos] : c.esperado)
            for (fs::path p = ruta; !p.empty(); p = p.parent_path())
                esperados.push_back("cliente/" + p.string());
        std::sort(esperados.begin(), esperados.end());
        esperados.erase(std::unique(esperados.begin(), esperados.end()), esperados.end());
        EXPECT_EQ(Contenido(), esperados);  // nothing else written, no staging folder left
    }
}

// Members that take the name of a temporary Zelvo keeps, through a link to
// its folder: the start would remove them, so the patch is refused.
TEST_F(Extraccion, ATemporarysNameIsRefusedThroughALinkToo)
{
    for (const char* miembro : {"Enlace/.Update.ini.zelvo-abc123", "Enlace/.descarga.zelvo-Zz99Yy"}) {
        SCOPED_TRACE(miembro);
        fs::remove_all(destino);
        Escribir(destino / "INIT" / "Update.ini", "5\r\n", 0644);
        fs::create_directory_symlink("INIT", destino / "Enlace");
        const auto antes = Contenido();
        std::string error;
        EXPECT_FALSE(Extraer(Zip({{QStringLiteral("bueno.txt"), "b"}, {QString::fromLatin1(miembro), "8"}}), error));
        EXPECT_NE(error.find("keeps for itself"), std::string::npos) << error;
        EXPECT_EQ(Contenido(), antes);
    }
}

TEST_F(Extraccion, TheProbeFindsNoFoldingOnACaseSensitiveFolder)
{
    const CaseFolding folding = ProbeCaseFolding(destino);
    EXPECT_FALSE(folding.folds);
    EXPECT_FALSE(folding.byName);
    EXPECT_TRUE(fs::is_empty(destino));  // the probe leaves nothing
}

// A probe that cannot be made tells nothing: the disk is taken to fold.
TEST_F(Extraccion, AProbeThatCannotBeMadeTakesTheDiskToFold)
{
    const CaseFolding folding = ProbeCaseFolding(destino / "falta");
    EXPECT_TRUE(folding.folds);
    EXPECT_TRUE(folding.byName);
}

// A disk that does not fold case, taken to because its probe cannot be made
// (in a child, whose probe the shim makes fail): a member goes to the folder
// it names as written, not to one that differs from it only in case.
TEST_F(Extraccion, WhereTheProbeCannotTellANameHeldAsWrittenIsKept)
{
    Escribir(destino / "Datos" / "a.txt", "Datos", 0644);
    Escribir(destino / "datos" / "a.txt", "datos", 0644);
    for (const char* carpeta : {"datos", "Datos"}) {
        SCOPED_TRACE(carpeta);
        const QByteArray zip = Zip({{QString::fromLatin1(carpeta) + QStringLiteral("/a.txt"), "nuevo"}});
        std::ofstream(archivo, std::ios::binary | std::ios::trunc).write(zip.constData(), zip.size());
        EXPECT_EQ(ExtraerMatando({archivo.string(), destino.string()}, 0, {"ZELVO_FALLA_EN=open:Sonda:5"}).codigo, 0);
        EXPECT_EQ(Leer(destino / carpeta / "a.txt"), "nuevo");
    }
}

// A client on a disk that folds case: exFAT through FUSE, which the kernel
// reports only as "fuseblk", and which numbers a file anew for each spelling
// it is asked by. Skipped where such a disk cannot be mounted.
class Plegado : public Extraccion {
protected:
    DiscoExfat disco{raiz.path().toStdString()};

    void SetUp() override
    {
        if (!disco.Montado())
            GTEST_SKIP() << disco.Razon();
        destino = disco.Carpeta() / "cliente";
        Extraccion::SetUp();
    }
};

TEST_F(Plegado, TheProbeTellsThatTheDiskFoldsCase)
{
    const CaseFolding folding = ProbeCaseFolding(destino);
    EXPECT_TRUE(folding.folds);
    EXPECT_TRUE(folding.byName);
    EXPECT_TRUE(fs::is_empty(destino));
}

// Every spelling that reaches the level file leaves it; one that reaches a
// temporary's name refuses the patch; two spellings of one file are one
// move, so that a patch that fails later is put back whole. A file written
// keeps the name the client gave it.
TEST_F(Plegado, EverySpellingThatReachesAFileIsThatFile)
{
    const std::pair<QString, QByteArray> largo{QString(300, QLatin1Char('x')), "largo"};  // its move fails
    struct Caso {
        const char* nombre;
        std::vector<std::pair<QString, QByteArray>> miembros;
        bool extraido;
        std::map<std::string, QByteArray> esperado;  // below the client; the rest as it was
        const char* carpeta = nullptr;               // made by hand in the client first, not empty
    } casos[] = {
        {"the level file",
         {{QStringLiteral("init/update.ini"), "8"}, {QStringLiteral("INIT/UPDATE.INI"), "8"},
          {QStringLiteral("Init\\Update.INI"), "8"}, {QStringLiteral("otro.txt"), "o"}},
         true, {{"INIT/Update.ini", "5\r\n"}, {"otro.txt", "o"}}},
        {"a temporary's name", {{QStringLiteral("otro.txt"), "o"}, {QStringLiteral("init/.update.ini.zelvo-abc123"), "8"}},
         false, {}},
        {"one file twice", {{QStringLiteral("a.txt"), "primero"}, {QStringLiteral("A.TXT"), "ultimo"}}, true,
         {{"a.txt", "ultimo"}}},
        {"one file twice, then a move that fails",
         {{QStringLiteral("a.txt"), "primero"}, {QStringLiteral("A.TXT"), "ultimo"}, largo}, false, {}},
        {"a new file twice, then a move that fails",
         {{QStringLiteral("Nueva/n.txt"), "primero"}, {QStringLiteral("NUEVA/N.TXT"), "ultimo"}, largo}, false, {}},
        {"a staging folder's name, spelt otherwise",
         {{QStringLiteral("otro.txt"), "o"}, {QStringLiteral(".DESCOMPRIMIENDO-ABC123/identidad"), "x"}}, false, {},
         ".descomprimiendo-abc123"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        fs::remove_all(destino);
        Escribir(destino / "INIT" / "Update.ini", "5\r\n", 0644);
        Escribir(destino / "a.txt", "viejo", 0644);
        if (c.carpeta)
            Escribir(destino / c.carpeta / "notas.txt", "mis notas", 0644);
        auto esperado = Estado();
        std::string error;
        EXPECT_EQ(Extraer(Zip(c.miembros), error), c.extraido) << error;
        // Names as the client spells them; the disk gives every file one mode.
        for (const auto& [ruta, datos] : c.esperado)
            esperado[ruta] = "archivo " + std::to_string(Modo(destino / ruta)) + " " + datos.toStdString();
        EXPECT_EQ(Estado(), esperado);
    }
}

// Where the probe's file cannot be made, for whatever reason, the disk is
// taken to fold: no member spelt in another case reaches the level file, a
// temporary's name or a staging folder's name. (The extraction runs in a
// child, whose probe the shim makes fail.)
TEST_F(Plegado, WhereTheProbeCannotTellTheDiskIsTakenToFold)
{
    struct Caso {
        const char* nombre;
        int error;  // of the probe's file
        std::vector<std::pair<QString, QByteArray>> miembros;
        bool extraido;
        std::map<std::string, QByteArray> esperado;  // below the client; the rest as it was
    } casos[] = {
        {"the level file", EIO, {{QStringLiteral("INIT/UPDATE.INI"), "8"}, {QStringLiteral("otro.txt"), "o"}}, true,
         {{"otro.txt", "o"}}},
        {"the level file, too many open files", EMFILE,
         {{QStringLiteral("init/update.ini"), "8"}, {QStringLiteral("otro.txt"), "o"}}, true, {{"otro.txt", "o"}}},
        {"a temporary's name", ENOSPC,
         {{QStringLiteral("otro.txt"), "o"}, {QStringLiteral("Init/.UPDATE.INI.zelvo-abc123"), "8"}}, false, {}},
        {"a staging folder's name", EACCES,
         {{QStringLiteral("otro.txt"), "o"}, {QStringLiteral(".DESCOMPRIMIENDO-abc123/x"), "x"}}, false, {}},
        {"a staging folder's name below", EROFS,
         {{QStringLiteral("otro.txt"), "o"}, {QStringLiteral("Graficos/.Descomprimiendo-abc123/x"), "x"}}, false, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        fs::remove_all(destino);
        Escribir(destino / "INIT" / "Update.ini", "5\r\n", 0644);
        Escribir(destino / "Graficos" / "fondo.jpg", "jpg", 0644);
        auto esperado = Estado();
        const QByteArray zip = Zip(c.miembros);
        std::ofstream(archivo, std::ios::binary | std::ios::trunc).write(zip.constData(), zip.size());
        const Fin fin = ExtraerMatando({archivo.string(), destino.string()}, 0,
                                       {"ZELVO_FALLA_EN=open:Sonda:" + std::to_string(c.error)});
        EXPECT_EQ(fin.codigo, c.extraido ? 0 : 1);
        for (const auto& [ruta, datos] : c.esperado)
            esperado[ruta] = "archivo " + std::to_string(Modo(destino / ruta)) + " " + datos.toStdString();
        EXPECT_EQ(Estado(), esperado);
    }
}

// The undo tells which moves happened by the names in the staging folder,
// not by the inode numbers its plan recorded (a disk may number its files
// anew): a leftover whose numbers all changed is still set right whole. A
// file exchanged with its old one is told only by numbers: where they tell
// nothing, nothing is undone or deleted, and the recovery fails.
TEST(Renumerados, AnUndoTellsMovesByTheirNamesAndKeepsWhatItCannotTell)
{
    struct Caso {
        const char* nombre;
        std::vector<std::string> shim;  // for the run that is killed
        bool puesto;
    } casos[] = {
        {"kept by a link, then renamed over", {"ZELVO_SIN_INTERCAMBIO=1"}, true},
        {"kept by a copy, then renamed over", {"ZELVO_SIN_INTERCAMBIO=1", "ZELVO_SIN_ENLACES=1"}, true},
        {"exchanged", {}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QTemporaryDir d;
        const fs::path cliente = fs::path(d.path().toStdString()) / "cliente";
        const fs::path resto = DejarResto(cliente, fs::path(d.path().toStdString()) / "Parche6.zip", c.shim);
        ASSERT_FALSE(resto.empty());
        std::ifstream leido(resto / "plan", std::ios::binary);
        std::optional<Plan> plan = ParsePlan(std::string(std::istreambuf_iterator<char>(leido), {}));
        ASSERT_TRUE(plan.has_value());
        for (StagedFile& f : plan->files)
            f.inode += ino_t(1) << 40;  // no file has it now
        std::ofstream(resto / "plan", std::ios::binary | std::ios::trunc) << PlanText(*plan);

        std::map<std::string, std::string> antes, despues;
        AnotarEstado(cliente, "cliente", antes);
        std::string error;
        EXPECT_EQ(RecoverInterrupted(cliente, error), c.puesto) << error;
        AnotarEstado(cliente, "cliente", despues);
        if (c.puesto) {
            std::ostringstream a;
            a << std::ifstream(cliente / "a.txt", std::ios::binary).rdbuf();
            EXPECT_EQ(a.str(), "viejo");
            EXPECT_FALSE(fs::exists(cliente / "b.txt"));
            EXPECT_FALSE(fs::exists(resto));
        } else {
            EXPECT_EQ(despues, antes);
        }
    }
}

// Two clients, each with what a Zelvo killed half-way through a patch left.
class Restos : public ::testing::Test {
protected:
    QTemporaryDir d;
    fs::path cliente = fs::path(d.path().toStdString()) / "cliente";
    fs::path otro = fs::path(d.path().toStdString()) / "otro";
    fs::path archivo = fs::path(d.path().toStdString()) / "Parche6.zip";
    fs::path ajena, propia;  // the staging folders left in otro and in cliente

    void SetUp() override
    {
        ajena = DejarResto(otro, archivo);
        propia = DejarResto(cliente, archivo);
        ASSERT_FALSE(ajena.empty());
        ASSERT_FALSE(propia.empty());
    }
};

// What a killed Zelvo left in the client is undone and removed. Any other
// folder of a staging folder's name stays as it is (only an empty one goes):
// made by hand, or a leftover of another client copied or moved in.
TEST_F(Restos, OnlyStagingFoldersZelvoMadeHereAreRemoved)
{
    fs::copy(ajena, cliente / ".descomprimiendo-Copia1", fs::copy_options::recursive);
    fs::rename(ajena, cliente / ".descomprimiendo-Movid0");
    for (const char* carpeta : {".descomprimiendo-a1B2c3/Datos", ".descomprimiendo-zzzzzz", ".descomprimiendo-corto",
                                "descomprimiendo-a1B2c3", "Datos"})
        fs::create_directories(cliente / carpeta);
    std::ofstream(cliente / ".descomprimiendo-a1B2c3" / "Datos" / "x.bin") << "x";
    std::ofstream(cliente / ".descomprimiendo-aaaaaa") << "un archivo";

    std::map<std::string, std::string> esperado;
    AnotarEstado(cliente, "cliente", esperado);
    std::erase_if(esperado, [&](const auto& e) {
        return e.first.starts_with("cliente/" + propia.filename().string())
            || e.first.starts_with("cliente/.descomprimiendo-zzzzzz");
    });
    std::string error;
    EXPECT_TRUE(RecoverInterrupted(cliente, error)) << error;
    std::map<std::string, std::string> despues;
    AnotarEstado(cliente, "cliente", despues);
    EXPECT_TRUE(despues.at("cliente/a.txt").ends_with(" viejo")) << despues.at("cliente/a.txt");
    EXPECT_FALSE(despues.count("cliente/b.txt"));
    esperado.erase("cliente/a.txt");
    despues.erase("cliente/a.txt");
    EXPECT_EQ(despues, esperado);
}

// A staging folder whose record cannot be read (an input/output error) may
// hold a half-placed patch: nothing is undone or removed, and the recovery
// fails, so that no update goes on over it. Once it reads, it is set right.
TEST_F(Restos, ALeftoverThatCannotBeReadIsKeptAndStopsTheUpdate)
{
    std::map<std::string, std::string> antes, despues;
    AnotarEstado(cliente, "cliente", antes);
    EXPECT_EQ(ExtraerMatando({"--recuperar", cliente.string()}, 0, {"ZELVO_FALLA_EN=read:/identidad:5"}).codigo, 1);
    AnotarEstado(cliente, "cliente", despues);
    EXPECT_EQ(despues, antes);
    EXPECT_EQ(ExtraerMatando({"--recuperar", cliente.string()}, 0).codigo, 0);
    std::ostringstream a;
    a << std::ifstream(cliente / "a.txt", std::ios::binary).rdbuf();
    EXPECT_EQ(a.str(), "viejo");
    EXPECT_FALSE(fs::exists(propia));
}

// A leftover of an earlier build, whose plan records no way of moving, is
// still set right: the inode numbers tell, as they did then.
TEST_F(Restos, APlanOfAnEarlierBuildIsStillUndone)
{
    std::ifstream leido(propia / "plan", std::ios::binary);
    const std::optional<Plan> plan = ParsePlan(std::string(std::istreambuf_iterator<char>(leido), {}));
    ASSERT_TRUE(plan.has_value());
    // As that build wrote it: another header, no way after a file's inode.
    std::istringstream lineas(PlanText(*plan));
    std::string anterior;
    for (std::string linea; std::getline(lineas, linea);) {
        if (linea.starts_with("zelvo-plan "))
            linea = "zelvo-plan 2";
        else if (linea.starts_with("F "))
            linea.erase(linea.find(' ', linea.find(' ', 2) + 1) + 1, 2);
        anterior += linea + "\n";
    }
    const std::optional<Plan> leidoAnterior = ParsePlan(anterior);
    ASSERT_TRUE(leidoAnterior && leidoAnterior->files.size() == plan->files.size()) << anterior;
    EXPECT_EQ(leidoAnterior->files.front().way, Way::Unknown);
    std::ofstream(propia / "plan", std::ios::binary | std::ios::trunc) << anterior;
    std::string error;
    EXPECT_TRUE(RecoverInterrupted(cliente, error)) << error;
    std::ostringstream a;
    a << std::ifstream(cliente / "a.txt", std::ios::binary).rdbuf();
    EXPECT_EQ(a.str(), "viejo");
    EXPECT_FALSE(fs::exists(cliente / "b.txt"));
    EXPECT_FALSE(fs::exists(propia));
}

// A staging folder Zelvo made, whose plan was replaced by another leftover's:
// that plan cannot undo anything here, and what the folder keeps may still be
// needed by the plan it lost. Nothing of it is deleted, nothing in the
// client changes.
TEST_F(Restos, APlanWrittenForAnotherFolderUndoesAndDeletesNothing)
{
    fs::copy_file(ajena / "plan", propia / "plan", fs::copy_options::overwrite_existing);

    std::map<std::string, std::string> antes, despues;
    AnotarEstado(cliente, "cliente", antes);
    std::string error;
    EXPECT_TRUE(RecoverInterrupted(cliente, error)) << error;
    AnotarEstado(cliente, "cliente", despues);
    EXPECT_EQ(despues, antes);
}

// A window opened while another update holds the client leaves what lies
// there alone: it may be that update's own. One opened after clears it.
TEST_F(Restos, AWindowOpenedWhileAnotherUpdatesLeavesThemAlone)
{
    const int cerrojo = ::open(cliente.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(cerrojo, 0);
    ASSERT_EQ(::flock(cerrojo, LOCK_EX | LOCK_NB), 0);
    std::map<std::string, std::string> antes, mientras, despues;
    AnotarEstado(cliente, "cliente", antes);
    const std::vector<std::string> abrir{"--abrir", cliente.string()};
    const std::string salida = (fs::path(d.path().toStdString()) / "ventana").string();
    const pid_t pid = Lanzar(ZELVO_VENTANA, abrir, 0, {"ZELVO_PARAR_OCUPADO=1"}, salida);
    const bool parada = Parado(pid);
    EXPECT_TRUE(parada) << "never found the client's lock held";
    AnotarEstado(cliente, "cliente", mientras);
    EXPECT_EQ(mientras, antes);
    if (parada) {
        ::kill(pid, SIGCONT);
        EXPECT_EQ(Esperar(pid).codigo, 0);
    }
    AnotarEstado(cliente, "cliente", despues);
    EXPECT_EQ(despues, antes);
    ::close(cerrojo);

    EXPECT_EQ(Esperar(Lanzar(ZELVO_VENTANA, abrir, 0, {}, salida)).codigo, 0);
    std::ostringstream a;
    a << std::ifstream(cliente / "a.txt", std::ios::binary).rdbuf();
    EXPECT_EQ(a.str(), "viejo");
    EXPECT_FALSE(fs::exists(propia));
}

}  // namespace
