/*
 * Builds the Settings for a client folder. It starts from the build-time base URL and the default
 * quiet period, then lays the Servidor section of the settings file over them when a regular file
 * stands there. Last it normalises and checks the base URL. Problems are reported in error instead
 * of ending the read, and the other fields keep whatever was read.
 */
#include "Settings.h"

#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QUrl>

#ifndef ZELVO_BASE_URL
#define ZELVO_BASE_URL "https://parches.example.org/"
#endif

namespace {

// QSettings reads the file by name in a way that waits on a named pipe for
// good: it is handed nothing but a regular file.
bool Regular(const QString& ruta)
{
    QFile archivo(ruta);
    return OpenRegular(archivo, QIODevice::ReadOnly);
}

}  // namespace

Settings ReadSettings(const QString& programFolder)
{
    Settings s;
    s.baseUrl = QStringLiteral(ZELVO_BASE_URL);
    const QDir carpeta(programFolder);
    const QString ruta = carpeta.filePath(QString::fromLatin1(kSettingsFile));
    const bool existe = QFile::exists(ruta);
    // A name that exists but is not a regular file, or cannot be opened, is reported without being
    // handed to QSettings.
    if (existe && !Regular(ruta)) {
        s.error = QStringLiteral("cannot read ") + ruta;
    } else if (existe) {
        QSettings ini(ruta, QSettings::IniFormat);
        // A parse or access failure is recorded, yet the values are still read, and a missing key
        // falls back to its default.
        if (ini.status() != QSettings::NoError)
            s.error = QStringLiteral("cannot read ") + ruta;
        s.baseUrl = ini.value(QStringLiteral("Servidor/UrlBase"), s.baseUrl).toString().trimmed();
        const QVariant espera = ini.value(QStringLiteral("Servidor/EsperaMaxima"));
        if (espera.isValid()) {
            bool numero = false;
            // The value is parsed as trimmed text, so " 45 " gives 45; "abc" gives 0 and sets
            // error.
            s.quietPeriod = espera.toString().trimmed().toInt(&numero);
            if (!numero || s.quietPeriod < 1 || s.quietPeriod > 86400)
                s.error = QStringLiteral("EsperaMaxima must be 1 to 86400 seconds: ") + espera.toString();
        }
        const QString ca = ini.value(QStringLiteral("Servidor/CertificadoCA")).toString().trimmed();
        if (!ca.isEmpty()) {
            // A relative certificate path is taken from the client folder; an absolute one stands
            // as it is.
            const QString archivo = carpeta.absoluteFilePath(ca);
            s.extraCa = QSslCertificate::fromPath(archivo, QSsl::Pem);
            // A named authority that yields nothing must not pass unnoticed.
            if (s.extraCa.isEmpty())
                s.error = QStringLiteral("no certificate in ") + archivo;
        }
    }
    if (!s.baseUrl.endsWith(QLatin1Char('/')))
        s.baseUrl += QLatin1Char('/');
    const QUrl url(s.baseUrl);
    // The URL check never replaces an error that an earlier step set.
    if (s.error.isEmpty() && (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()))
        s.error = QStringLiteral("the base URL must be https: ") + s.baseUrl;
    return s;
}
