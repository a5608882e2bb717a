// The per-user settings key "Software\Kivo": the registry itself on Windows, an INI
// file in the user's configuration folder elsewhere.
#pragma once

#include <QString>
#include <memory>
#include <optional>

class QSettings;

namespace kivo::platform {

class TRegistry {
 public:
  TRegistry();
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  // Opens a key below the current user's root, e.g. "Software\\Kivo"; creates it when asked.
  bool OpenKey(const QString& key, bool canCreate);
  bool ValueExists(const QString& name) const;
  // The value as a 32-bit integer; empty when it is missing or does not hold an integer.
  std::optional<int> ReadInteger(const QString& name) const;
  void WriteInteger(const QString& name, int value);
  // Writes pending changes and releases the key.
  void CloseKey();

 private:
  std::unique_ptr<QSettings> Store;
};

}  // namespace kivo::platform
