// A temporary game-client folder for the tests, and archives to serve.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QTemporaryDir>

#include <utility>
#include <vector>

class Cliente {
public:
    // The folder with "INIT" (level file when nivel is given), the pictures,
    // the two sounds and a fake "Lumbra.exe" that leaves a marker file.
    explicit Cliente(const char* nivel = "5\r\n");

    QString Carpeta() const { return dir.path(); }
    QString Ruta(const QString& relativa) const { return dir.filePath(relativa); }
    void Escribir(const QString& relativa, const QByteArray& datos) const;
    QByteArray Leer(const QString& relativa) const;
    bool Existe(const QString& relativa) const;
    // Zelvo.ini pointing at the server and trusting the test CA (ca false:
    // nothing to trust).
    void Configurar(const QString& base, bool ca = true) const;

    static const QColor kNormal, kRollOver;

private:
    QTemporaryDir dir;
};

// A zip archive of the given members (name, content); stored when almacenar.
QByteArray Zip(const std::vector<std::pair<QString, QByteArray>>& miembros, bool almacenar = false);
// A zip archive of exactly 'tamano' bytes holding one stored member.
QByteArray ZipDeTamano(qint64 tamano);
// A short silent WAV file.
QByteArray WavSilencioso();
