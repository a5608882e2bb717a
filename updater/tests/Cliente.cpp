/*
 * Builds a disposable game-client folder for updater tests and provides helpers that produce test
 * data. Llenar fills the folder with the INIT, Graficos and Wav trees, solid-colour images, silent
 * WAV files and an executable shell script named Lumbra.exe. Escribir, Leer, Existe, Tuberia and
 * EsTuberia all resolve paths relative to that folder through Ruta. Configurar writes Zelvo.ini
 * for a given server base. Zip and ZipDeTamano build archives in memory, and AnotarEstado
 * snapshots a directory tree into a map so two states can be compared.
 */
#include "Cliente.h"
#include "Servidor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Solid fill colours of the normal and roll-over button bitmaps that Llenar writes.
const QColor Cliente::kNormal(200, 30, 30);
const QColor Cliente::kRollOver(30, 30, 200);

namespace {

void Imagen(const QString& ruta, int ancho, int alto, const QColor& color)
{
    QImage imagen(ancho, alto, QImage::Format_RGB32);
    imagen.fill(color);
    if (!imagen.save(ruta))
        throw std::runtime_error(("cannot write " + ruta).toStdString());
}

}  // namespace

Cliente::Cliente(const char* nivel)
{
    Llenar(nivel);
}

Cliente::Cliente(const char* nivel, const QString& dentroDe)
    : dir(QDir(dentroDe).filePath(QStringLiteral("cliente-XXXXXX")))
{
    // The folder is made from the pattern inside dentroDe; if it is not valid, construction throws
    // before anything is written.
    if (!dir.isValid())
        throw std::runtime_error(("cannot make a client folder in " + dentroDe).toStdString());
    Llenar(nivel);
}

void Cliente::Llenar(const char* nivel)
{
    const QDir d(dir.path());
    for (const char* carpeta : {"INIT", "Graficos/Interfaces/Botones", "Wav"})
        d.mkpath(QString::fromLatin1(carpeta));
    // A null nivel leaves INIT/Update.ini absent, while the rest of the tree is still written.
    if (nivel)
        Escribir(QStringLiteral("INIT/Update.ini"), nivel);
    Imagen(Ruta(QStringLiteral("Graficos/Interfaces/Update.jpg")), 353, 195, QColor(20, 60, 20));
    Imagen(Ruta(QStringLiteral("Graficos/Interfaces/Botones/BotonActualizarNormal.bmp")), 102, 28, kNormal);
    Imagen(Ruta(QStringLiteral("Graficos/Interfaces/Botones/BotonActualizarRollOver.bmp")), 102, 28, kRollOver);
    Escribir(QStringLiteral("Wav/Revision.wav"), WavSilencioso());
    Escribir(QStringLiteral("Wav/Actualizado.wav"), WavSilencioso());
    Escribir(QStringLiteral("Lumbra.exe"), ClienteDeJuego("jugando"));
    // Owner read, write and execute, so the script can be run directly.
    QFile::setPermissions(Ruta(QStringLiteral("Lumbra.exe")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void Cliente::Escribir(const QString& relativa, const QByteArray& datos) const
{
    const QFileInfo antes(Ruta(relativa));
    // Something that is neither a file nor a directory, such as a FIFO made by Tuberia, is removed
    // first so the open below creates a regular file instead of opening the pipe.
    if (antes.exists() && !antes.isFile() && !antes.isDir())
        QFile::remove(Ruta(relativa));
    QFile f(Ruta(relativa));
    // A short write counts as failure and throws.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(datos) != datos.size())
        throw std::runtime_error(("cannot write " + relativa).toStdString());
}

QByteArray Cliente::Leer(const QString& relativa) const
{
    // O_NONBLOCK lets a FIFO open for reading return at once instead of waiting for a writer. A
    // missing or unopenable path gives an empty array, the same as an empty file.
    const int fd = ::open(QFile::encodeName(Ruta(relativa)).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    QFile f;
    // AutoCloseHandle gives the descriptor to QFile; if the open fails, it is still ours and is
    // closed here.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QByteArray();
    }
    return f.readAll();
}

bool Cliente::Existe(const QString& relativa) const
{
    return QFile::exists(Ruta(relativa));
}

void Cliente::Tuberia(const QString& relativa) const
{
    const QByteArray ruta = QFile::encodeName(Ruta(relativa));
    ::unlink(ruta.constData());
    if (::mkfifo(ruta.constData(), 0644) != 0)
        throw std::runtime_error(("cannot make a named pipe " + relativa).toStdString());
}

bool Cliente::EsTuberia(const QString& relativa) const
{
    struct stat st {};
    // lstat does not follow links, so a symlink to a FIFO gives false.
    return ::lstat(QFile::encodeName(Ruta(relativa)).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

void Cliente::Configurar(const QString& base, bool ca, int espera) const
{
    // Lines end in CRLF. With base B, ca false and espera 0, the file is just "[Servidor]",
    // "UrlBase=B".
    QByteArray ini = "[Servidor]\r\nUrlBase=" + base.toUtf8() + "\r\n";
    if (espera > 0)
        ini += "EsperaMaxima=" + QByteArray::number(espera) + "\r\n";
    if (ca) {
        // Relative to the client folder.
        QFile::remove(Ruta(QStringLiteral("ca-pruebas.pem")));
        QFile::copy(CertificadosDePrueba().ca, Ruta(QStringLiteral("ca-pruebas.pem")));
        ini += "CertificadoCA=ca-pruebas.pem\r\n";
    }
    Escribir(QStringLiteral("Zelvo.ini"), ini);
}

QByteArray Zip(const std::vector<std::pair<QString, QByteArray>>& miembros, bool almacenar,
               const std::vector<Atributos>& atributos)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* destino = zip_source_buffer_create(nullptr, 0, 0, &error);
    // Keeping an extra reference leaves destino alive after zip_close, so the finished archive can
    // be read back below.
    zip_source_keep(destino);
    zip_t* z = zip_open_from_source(destino, ZIP_TRUNCATE, &error);
    if (!z)
        throw std::runtime_error("zip_open_from_source");
    for (const auto& [nombre, contenido] : miembros) {
        const QByteArray n = nombre.toUtf8();
        zip_int64_t i;
        if (n.endsWith('/')) {
            i = zip_dir_add(z, n.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip takes ownership of a buffer only when it is not empty.
            void* copia = contenido.isEmpty() ? nullptr : std::malloc(size_t(contenido.size()));
            if (copia)
                std::memcpy(copia, contenido.constData(), size_t(contenido.size()));
            // The last argument lets libzip free copia.
            zip_source_t* s = zip_source_buffer(z, copia, zip_uint64_t(contenido.size()), 1);
            i = zip_file_add(z, n.constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (almacenar)
                zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
        }
        if (i < 0)
            throw std::runtime_error(zip_strerror(z));
        // Every attribute entry whose name matches is applied in order, so a later one overrides
        // an earlier one.
        for (const Atributos& a : atributos)
            if (a.nombre == nombre)
                zip_file_set_external_attributes(z, zip_uint64_t(i), 0, zip_uint8_t(a.sistema), a.externos);
    }
    if (zip_close(z) != 0)
        throw std::runtime_error("zip_close");
    QByteArray salida;
    zip_source_open(destino);
    zip_source_seek(destino, 0, SEEK_END);
    const zip_int64_t tamano = zip_source_tell(destino);
    zip_source_seek(destino, 0, SEEK_SET);
    salida.resize(qsizetype(tamano));
    zip_source_read(destino, salida.data(), zip_uint64_t(tamano));
    zip_source_close(destino);
    zip_source_free(destino);
    return salida;
}

QByteArray ZipDeTamano(qint64 tamano)
{
    const QString nombre = QStringLiteral("relleno.bin");
    // The first guess allows 200 bytes of archive overhead. If tamano is 1000 and the archive
    // comes out at 1012, the next try uses 788 bytes of content. After three misses it throws.
    qint64 contenido = tamano - 200;
    for (int intento = 0; intento < 3; ++intento) {
        const QByteArray z = Zip({{nombre, QByteArray(qsizetype(contenido), 'z')}}, true);
        if (z.size() == tamano)
            return z;
        contenido += tamano - z.size();
    }
    throw std::runtime_error("cannot size the archive");
}

QByteArray ClienteDeJuego(const QByteArray& marca)
{
    // The script records marca and its physical working directory in lumbra-iniciado next to
    // itself.
    return "#!/bin/sh\necho " + marca + " \"$(pwd -P)\" > \"$(dirname \"$0\")/lumbra-iniciado\"\n";
}

QByteArray WavSilencioso()
{
    const quint32 muestras = 400;  // 50 ms at 8 kHz, 16-bit mono
    QByteArray w;
    auto u32 = [&w](quint32 v) { for (int i = 0; i < 4; ++i) w.append(char((v >> (8 * i)) & 0xff)); };
    auto u16 = [&w](quint16 v) { w.append(char(v & 0xff)); w.append(char(v >> 8)); };
    w += "RIFF";
    // The RIFF size counts the 36 header bytes after this field plus the data: 36 + 800 = 836.
    u32(36 + muestras * 2);
    w += "WAVEfmt ";
    // fmt chunk: 16 bytes, PCM, one channel, 8000 Hz, 16000 bytes per second (8000 × 2), block
    // align 2, 16 bits.
    u32(16); u16(1); u16(1); u32(8000); u32(16000); u16(2); u16(16);
    w += "data";
    u32(muestras * 2);
    w.append(QByteArray(int(muestras * 2), '\0'));
    return w;
}

void AnotarEstado(const std::filesystem::path& carpeta, const std::string& nombre,
                  std::map<std::string, std::string>& estado)
{
    namespace fs = std::filesystem;
    // A missing folder adds nothing to estado.
    if (!fs::exists(carpeta))
        return;
    for (const auto& e : fs::recursive_directory_iterator(carpeta)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        std::string valor = std::to_string(st.st_mode);
        if (S_ISREG(st.st_mode)) {
            std::ostringstream datos;
            datos << std::ifstream(e.path(), std::ios::binary).rdbuf();
            valor += ' ' + datos.str();
        } else if (S_ISLNK(st.st_mode)) {
            valor += " -> " + fs::read_symlink(e.path()).string();
        }
        estado[nombre + "/" + e.path().lexically_relative(carpeta).string()] = valor;
    }
}
