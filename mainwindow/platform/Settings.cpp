#include "Settings.h"

#include <QSettings>

namespace kivo::platform {

TRegistry::TRegistry() = default;
TRegistry::~TRegistry() { CloseKey(); }

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
  CloseKey();
#ifdef Q_OS_WIN
  Store = std::make_unique<QSettings>("HKEY_CURRENT_USER\\" + key, QSettings::NativeFormat);
#else
  // "Software\Kivo" becomes the file Kivo.ini in the user's configuration folder.
  QString name = key.section('\\', -1);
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
