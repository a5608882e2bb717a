// The one Windows-1252 decoder of the window program. Every text that comes
// from the engine or from a file is 8-bit Windows-1252; it is decoded here for
// display only, and the bytes themselves travel on unchanged.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

namespace kivo::platform {

QString FromAnsi(std::string_view bytes);
inline QString FromAnsi(const QByteArray& bytes) { return FromAnsi(std::string_view(bytes.constData(), size_t(bytes.size()))); }
inline QString FromAnsi(const std::string& bytes) { return FromAnsi(std::string_view(bytes)); }

// Encodes a display text back to Windows-1252; characters it has no byte for become '?'.
QByteArray ToAnsi(const QString& text);

inline QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }
inline std::string StdBytes(const QByteArray& b) { return std::string(b.constData(), size_t(b.size())); }

}  // namespace kivo::platform
