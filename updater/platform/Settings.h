// Where the patch server is: a build-time default that the settings file
// "Zelvo.ini" in the client folder may override, an optional extra
// certificate authority to trust for it, and how long a silent server is
// waited for.
#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

// Seconds without a byte from the server before a transfer fails, unless
// the settings file says otherwise.
inline constexpr int kDefaultQuietPeriod = 30;

struct Settings {
    QString baseUrl;                      // https, ending in "/"
    QList<QSslCertificate> extraCa;       // trusted besides the system's
    int quietPeriod = kDefaultQuietPeriod;
    QString error;                        // why the settings cannot be used; empty when fine
};

inline constexpr char kSettingsFile[] = "Zelvo.ini";

// Reads the settings of the client folder.
Settings ReadSettings(const QString& programFolder);
