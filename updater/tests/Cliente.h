// A temporary game-client folder for the tests, and archives to serve.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QTemporaryDir>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

class Cliente {
public:
    // The folder with "INIT" (level file when nivel is given), the pictures,
    // the two sounds and a fake "Lumbra.exe" that leaves a marker file.
    explicit Cliente(const char* nivel = "5\r\n");
    // The same, made inside the folder dentroDe (a mounted disk, say)
    // instead of the system's temporary folder.
    Cliente(const char* nivel, const QString& dentroDe);

    QString Carpeta() const { return dir.path(); }
    QString Ruta(const QString& relativa) const { return dir.filePath(relativa); }
    // Writes a regular file; a named pipe or the like standing there is
    // replaced.
    void Escribir(const QString& relativa, const QByteArray& datos) const;
    // A file's bytes, without waiting: empty for a named pipe.
    QByteArray Leer(const QString& relativa) const;
    bool Existe(const QString& relativa) const;
    // Puts a named pipe in the place of whatever stands there.
    void Tuberia(const QString& relativa) const;
    bool EsTuberia(const QString& relativa) const;
    // Zelvo.ini pointing at the server and trusting the test CA (ca false:
    // nothing to trust); with a quiet period in seconds when espera > 0.
    void Configurar(const QString& base, bool ca = true, int espera = 0) const;

    static const QColor kNormal, kRollOver;

private:
    QTemporaryDir dir;
    void Llenar(const char* nivel);
};

// How the archive records a member: the system that made it (a ZIP_OPSYS_
// value) and its external attributes (for UNIX, the mode in the high 16 bits).
struct Atributos {
    QString nombre;
    int sistema;
    quint32 externos;
};

// A zip archive of the given members (name, content); stored when almacenar.
QByteArray Zip(const std::vector<std::pair<QString, QByteArray>>& miembros, bool almacenar = false,
               const std::vector<Atributos>& atributos = {});
// A zip archive of exactly 'tamano' bytes holding one stored member.
QByteArray ZipDeTamano(qint64 tamano);
// A game client that, started, leaves "lumbra-iniciado" beside itself holding
// the mark and the folder it was started in.
QByteArray ClienteDeJuego(const QByteArray& marca);
// A short silent WAV file.
QByteArray WavSilencioso();

// Every entry below carpeta (links not followed), keyed nombre + "/" + its
// path there: kind and mode, the bytes of a file, the target of a link.
void AnotarEstado(const std::filesystem::path& carpeta, const std::string& nombre,
                  std::map<std::string, std::string>& estado);
