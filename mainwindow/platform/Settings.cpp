#include "Settings.h"

#include <QSettings>

#ifndef Q_OS_WIN
#include <sys/stat.h>

#include <QFile>
#include <QStandardPaths>
#endif

namespace kivo::platform {

#ifndef Q_OS_WIN
namespace {
// The INI file and the lock file beside it are opened by QSettings in ways that wait: a named
// pipe at either name would hold the start (or the end) of the run for good. Anything but a
// regular file there leaves the key closed: the defaults are used and nothing is written.
bool SettingsFilesUsable(const QString& name) {
  for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
    for (const QString& file : {dir + "/" + name + ".ini", dir + "/" + name + ".ini.lock"}) {
      struct stat st {};
      if (stat(QFile::encodeName(file).constData(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
    }
  }
  return true;
}
}  // namespace
#endif

TRegistry::TRegistry() = default;
TRegistry::~TRegistry() { CloseKey(); }

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
  CloseKey();
#ifdef Q_OS_WIN
  Store = std::make_unique<QSettings>("HKEY_CURRENT_USER\\" + key, QSettings::NativeFormat);
#else
  // "Software\Kivo" becomes the file Kivo.ini in the user's configuration folder.
  QString name = key.section('\\', -1);
  if (!SettingsFilesUsable(name)) return false;
  Store = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, name);
#endif
  (void)canCreate;  // QSettings creates the key on its first write
  return Store->status() == QSettings::NoError;
}

bool TRegistry::ValueExists(const QString& name) const { return Store && Store->contains(name); }

std::optional<int> TRegistry::ReadInteger(const QString& name) const {
  if (!ValueExists(name)) return std::nullopt;
  const QVariant v = Store->value(name);
  bool ok = false;
  const qlonglong n = v.toString().trimmed().toLongLong(&ok);
  if (!ok || n < INT32_MIN || n > INT32_MAX) return std::nullopt;
  return int(n);
}

void TRegistry::WriteInteger(const QString& name, int value) {
  if (Store) Store->setValue(name, value);
}

void TRegistry::CloseKey() {
  if (Store) Store->sync();
  Store.reset();
}

}  // namespace kivo::platform
