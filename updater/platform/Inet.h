// The transfer control: HTTPS requests on Qt Network.
//
// OpenURL fetches a short body synchronously. Execute starts a request whose
// end is reported by StateChanged: 12 when a response has completed (any HTTP
// status; read it with ResponseCode), 11 on a connection, TLS or transfer
// error. The body is streamed to a file of its own in the download folder as
// it arrives, so memory stays flat for any size; GetChunk then reads it back.
// That file has no name (TemporaryName.h), so even a killed run leaves
// nothing behind.
// Only https URLs are requested, and certificates are always verified, against
// the system's authorities plus any added with AddCaCertificates. A request
// that receives nothing for a quiet period fails: no transfer waits for ever.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QFile>
#include <QUrl>
#include <memory>

#include "Settings.h"


class Inet : public QObject {
    Q_OBJECT
public:
    static constexpr short icError = 11;
    static constexpr short icResponseCompleted = 12;

    explicit Inet(QObject* parent = nullptr);
    ~Inet() override;

    void AddCaCertificates(const QList<QSslCertificate>& certificados);
    // Refuses every request with this reason (e.g. a bad setting).
    void Refuse(const QString& motivo);
    // Folder of the body files.
    void SetDownloadFolder(const QString& carpeta);
    // The name beside which a body file is made where the file system has no
    // unnamed files (its temporary, TemporaryName.h), below the download folder.
    static constexpr char kNombreCuerpo[] = "descarga";

    // Property 14 of the control: seconds without any byte received after
    // which a request fails; 0 takes the quiet period.
    void SetRequestTimeout(int segundos) { requestTimeout = segundos; }
    int RequestTimeout() const { return requestTimeout; }
    // The installation's quiet period, in seconds.
    void SetQuietPeriod(int segundos) { quietPeriod = segundos; }

    QString URL;

    // Whole body of a successful (2xx) response; false on any failure, with
    // the reason in ErrorText. With a limit, the transfer stops once the body
    // passes it: more than limite bytes back means a longer body.
    bool OpenURL(const QString& url, QByteArray& cuerpo, qint64 limite = -1);

    // Starts an asynchronous request of url, or of the URL property when url
    // is empty. Its end arrives as StateChanged.
    void Execute(const QString& url, const QString& metodo);

    int ResponseCode() const { return codigo; }
    QString GetHeader(const QString& nombre) const;
    // Next piece of the body, at most tamano bytes; empty at its end.
    QByteArray GetChunk(int tamano);
    QString ErrorText() const { return error; }
    // The last request failed writing its body here, not on the network.
    bool WriteFailed() const { return fallaLocal; }

    // Stops any transfer and removes its temporary file.
    void Cancel();

signals:
    void StateChanged(short State);

private:
    QNetworkRequest Peticion(const QUrl& url) const;
    bool Permitida(const QUrl& url);
    void Fallar(const QString& motivo);
    void AlLeer();
    void AlTerminar();

    QNetworkAccessManager red;
    QList<QSslCertificate> autoridades;
    QString rechazo;
    QString carpetaDescargas;
    int requestTimeout = 0;
    int quietPeriod = kDefaultQuietPeriod;
    bool fallaLocal = false;
    QPointer<QNetworkReply> respuesta;
    std::unique_ptr<QFile> cuerpo;
    QByteArray bloque;  // read from cuerpo, handed out by GetChunk
    qsizetype enBloque = 0;
    QList<QNetworkReply::RawHeaderPair> cabeceras;
    int codigo = 0;
    QString error;
};
