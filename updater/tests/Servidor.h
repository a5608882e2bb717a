// A real HTTPS patch server for the tests: nginx as the test's own process on
// a free loopback port, with a certificate of a test CA made by openssl.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

// The test authority and the server certificate it signed, made once per
// test process.
struct Certificados {
    QString ca;     // PEM of the authority, what Zelvo is told to trust
    QString cert;   // server certificate for 127.0.0.1
    QString clave;
};
const Certificados& CertificadosDePrueba();

class Servidor {
public:
    // Serves Parches() over https; extra holds more server-block lines (for
    // example locations that proxy to an Origen).
    explicit Servidor(const QString& extra = QString());
    ~Servidor();
    Servidor(const Servidor&) = delete;
    Servidor& operator=(const Servidor&) = delete;

    bool Activo() const { return pid > 0; }
    int Puerto() const { return puerto; }
    QString Base() const;           // "https://127.0.0.1:PORT/"
    QString Parches() const;        // the served "Parches" folder
    void Publicar(const QString& nombre, const QByteArray& contenido) const;
    // Request lines, in order. nginx logs a request just after answering it,
    // so this waits (up to seconds) until at least 'almenos' are logged.
    QStringList Peticiones(int almenos = 0) const;
    QString Registro() const;        // nginx's error log

private:
    bool Arrancar(const QString& extra);
    QTemporaryDir dir;
    qint64 pid = 0;
    int puerto = 0;
};

// A plain-HTTP origin on loopback that answers every request with the same
// raw bytes and then closes: nginx proxies to it for broken responses. With a
// pause, it sends the first 'antes' bytes (none when 0), waits, then the rest.
class Origen {
public:
    explicit Origen(QByteArray respuesta, qsizetype antes = 0, int pausaMs = 0);
    ~Origen();
    int Puerto() const { return puerto; }

private:
    void Servir();
    QByteArray respuesta;
    qsizetype antes;
    int pausaMs;
    int escucha = -1;
    int puerto = 0;
    std::atomic<bool> fin{false};
    std::thread hilo;
};

// A free TCP port on 127.0.0.1 (nothing listens on it when this returns).
int PuertoLibre();
