/*
 * Inet fetches https URLs through Qt's network manager in two ways. OpenURL waits in a nested
 * event loop that excludes user input and keeps a small body in memory, up to a byte limit.
 * Execute starts a GET whose body is written to a file in the download folder, and it reports the
 * end through StateChanged as icResponseCompleted or icError; GetHeader and GetChunk then read the
 * headers and the body. Every request first passes Permitida, and Cancel, called by Execute and by
 * the destructor, drops any reply and body file.
 */
#include "Inet.h"

#include "TemporaryName.h"

#include <unistd.h>

#include <QDir>
#include <QEventLoop>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTimer>

namespace {

// Big enough to keep the socket busy, small enough to keep memory flat.
constexpr qint64 kBufferLectura = 256 * 1024;
// What GetChunk reads back from the body's file at once.
constexpr qint64 kBloqueLectura = 1024 * 1024;

bool EstadoHttp(const QNetworkReply* r, int& codigo)
{
    const QVariant v = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A missing status attribute means no HTTP response arrived, as with a failed connection, and
    // codigo is then 0.
    codigo = v.isValid() ? v.toInt() : 0;
    return v.isValid();
}

}  // namespace

Inet::Inet(QObject* parent) : QObject(parent)
{
}

Inet::~Inet()
{
    Cancel();
}

void Inet::AddCaCertificates(const QList<QSslCertificate>& certificados)
{
    autoridades += certificados;
}

void Inet::Refuse(const QString& motivo)
{
    rechazo = motivo;
}

void Inet::SetDownloadFolder(const QString& carpeta)
{
    carpetaDescargas = carpeta;
}

QNetworkRequest Inet::Peticion(const QUrl& url) const
{
    QNetworkRequest peticion(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!autoridades.isEmpty())
        tls.addCaCertificates(autoridades);
    peticion.setSslConfiguration(tls);
    // The timeout is converted from seconds to milliseconds: with requestTimeout 0 and quietPeriod
    // 30, a transfer that moves no bytes for 30000 ms is aborted.
    peticion.setTransferTimeout((requestTimeout > 0 ? requestTimeout : quietPeriod) * 1000);
    // The byte counts must be those of the file: no transparent decompression.
    peticion.setRawHeader("Accept-Encoding", "identity");
    return peticion;
}

bool Inet::Permitida(const QUrl& url)
{
    if (!rechazo.isEmpty()) {
        error = rechazo;
        return false;
    }
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        error = QStringLiteral("only https URLs are requested: ") + url.toString();
        return false;
    }
    return true;
}

bool Inet::OpenURL(const QString& texto, QByteArray& resultado, qint64 limite)
{
    resultado.clear();
    error.clear();
    fallaLocal = false;
    const QUrl url(texto);
    if (!Permitida(url))
        return false;
    QNetworkReply* r = red.get(Peticion(url));
    bool largo = false;  // the body passed the limit: the rest is not fetched
    auto leer = [&] {
        if (!r->isOpen())
            return;
        // It reads at most one byte past the limit, which is enough to know the body is too long:
        // with limite 100 and 60 bytes held, up to 41 more bytes are read.
        resultado += limite < 0 ? r->readAll() : r->read(limite + 1 - resultado.size());
        if (limite >= 0 && resultado.size() > limite && !largo) {
            largo = true;
            // Aborting emits finished, which quits the wait below.
            r->abort();
        }
    };
    QEventLoop espera;
    connect(r, &QNetworkReply::readyRead, &espera, leer);
    connect(r, &QNetworkReply::finished, &espera, &QEventLoop::quit);
    // A reply that has already finished would never quit the loop.
    if (!r->isFinished())
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    // leer captures locals, so it must not run after this call returns.
    r->disconnect(&espera);
    int estado = 0;
    const bool http = EstadoHttp(r, estado);
    const bool exito = http && estado >= 200 && estado <= 299;
    if (!largo)
        leer();
    bool bien = false;
    if (largo && exito)
        bien = true;
    else if (r->error() != QNetworkReply::NoError && !(http && !exito))
        error = r->errorString();
    else if (!exito)
        error = QStringLiteral("HTTP status %1").arg(estado);
    else
        bien = true;
    // A failed call never hands back part of a body.
    if (!bien)
        resultado.clear();
    r->deleteLater();
    return bien;
}

void Inet::Execute(const QString& direccion, const QString& metodo)
{
    Cancel();
    error.clear();
    fallaLocal = false;
    codigo = 0;
    cabeceras.clear();
    const QUrl url(direccion.isEmpty() ? URL : direccion);
    if (!Permitida(url))
        return Fallar(error);
    if (metodo != QLatin1String("GET"))
        return Fallar(QStringLiteral("unsupported method ") + metodo);

    const int fd = CreateUnnamedFile(
        QFile::encodeName(QDir(carpetaDescargas).filePath(QString::fromLatin1(kNombreCuerpo))).toStdString());
    cuerpo = std::make_unique<QFile>();
    // With AutoCloseHandle the QFile owns the descriptor, so resetting cuerpo closes it; if open
    // failed, the descriptor is still this code's to close, and it is closed here.
    if (fd < 0 || !cuerpo->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        fallaLocal = true;
        return Fallar(QStringLiteral("cannot create a file in ") + carpetaDescargas);
    }

    respuesta = red.get(Peticion(url));
    // The cap on Qt's buffer makes the body flow through AlLeer into the file instead of piling up
    // in memory.
    respuesta->setReadBufferSize(kBufferLectura);
    connect(respuesta, &QNetworkReply::readyRead, this, &Inet::AlLeer);
    connect(respuesta, &QNetworkReply::finished, this, &Inet::AlTerminar);
}

void Inet::AlLeer()
{
    if (!respuesta || !cuerpo)
        return;
    const QByteArray datos = respuesta->readAll();
    if (cuerpo->write(datos) != datos.size()) {
        error = QStringLiteral("cannot write the body in ") + carpetaDescargas;
        fallaLocal = true;
        respuesta->abort();  // finished follows and reports the error
    }
}

void Inet::AlTerminar()
{
    QNetworkReply* r = respuesta;
    if (!r)
        return;
    // The reply is cleared first so that Cancel or a later call sees no reply in progress.
    respuesta = nullptr;
    r->deleteLater();
    if (error.isEmpty() && cuerpo && r->isOpen()) {
        const QByteArray datos = r->readAll();
        if (cuerpo->write(datos) != datos.size()) {
            error = QStringLiteral("cannot write the body in ") + carpetaDescargas;
            fallaLocal = true;
        }
    }
    const bool http = EstadoHttp(r, codigo);
    cabeceras = r->rawHeaderPairs();
    // An HTTP error status is a completed response; anything else that went
    // wrong (no connection, TLS, a body cut short, a local write) is an error.
    const bool completa = error.isEmpty()
        && (r->error() == QNetworkReply::NoError || (http && (codigo < 200 || codigo > 299)));
    // A 404 with its body counts as complete and leaves codigo for the caller to judge; a
    // connection cut short does not count as complete.
    if (!completa) {
        if (error.isEmpty())
            error = r->errorString();
        cuerpo.reset();
        emit StateChanged(icError);
        return;
    }
    // Rewinding lets GetChunk read the body from its first byte.
    if (!cuerpo->flush() || !cuerpo->seek(0)) {
        error = QStringLiteral("cannot read back the body in ") + carpetaDescargas;
        fallaLocal = true;
        cuerpo.reset();
        emit StateChanged(icError);
        return;
    }
    emit StateChanged(icResponseCompleted);
}

void Inet::Fallar(const QString& motivo)
{
    error = motivo;
    cuerpo.reset();
    // Reported like any other end: after Execute has returned.
    QTimer::singleShot(0, this, [this] { emit StateChanged(icError); });
}

QString Inet::GetHeader(const QString& nombre) const
{
    const QByteArray buscado = nombre.toLatin1().toLower();
    // Header names are compared case-insensitively; the first match wins, and an absent header
    // gives an empty string.
    for (const auto& [clave, valor] : cabeceras)
        if (clave.toLower() == buscado)
            return QString::fromLatin1(valor);
    return QString();
}

QByteArray Inet::GetChunk(int tamano)
{
    if (!cuerpo || tamano <= 0)
        return QByteArray();
    // Read from the file a block at a time: a body comes in hundreds of
    // thousands of pieces.
    if (enBloque >= bloque.size()) {
        bloque = cuerpo->read(kBloqueLectura);
        enBloque = 0;
        if (bloque.isEmpty()) {
            cuerpo.reset();  // the whole body has been read: free its disk space
            return QByteArray();
        }
    }
    // A piece never spans two blocks, so it may be shorter than asked: in a full block with
    // enBloque at 1048000 and tamano 1000, it holds 576 bytes.
    const QByteArray pieza = bloque.mid(enBloque, tamano);
    enBloque += pieza.size();
    return pieza;
}

void Inet::Cancel()
{
    bloque.clear();
    enBloque = 0;
    if (QNetworkReply* r = respuesta) {
        respuesta = nullptr;
        // The reply is disconnected before abort, whose finished signal would otherwise reach
        // AlTerminar and report an error for a cancelled request.
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
    cuerpo.reset();
}
