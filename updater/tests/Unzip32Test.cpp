#include "platform/Unzip32.h"

#include "Cliente.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstring>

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
        return ExtractArchive(archivo, destino, error);
    }

    static QByteArray Leer(const fs::path& p)
    {
        QFile f(QString::fromStdString(p.string()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Everything below raiz but the archive, relative to raiz.
    std::vector<std::string> Contenido() const
    {
        std::vector<std::string> todo;
        for (const auto& e : fs::recursive_directory_iterator(raiz.path().toStdString()))
            if (e.path() != archivo)
                todo.push_back(fs::relative(e.path(), raiz.path().toStdString()).string());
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
}

}  // namespace
