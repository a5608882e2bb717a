#include "AnsiText.h"

namespace kivo::platform {
namespace {

// 0x80-0x9F of Windows-1252; the five bytes it leaves undefined keep their C1 code points,
// as the system's own conversion does, so that decoding never loses a byte.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

QString FromAnsi(std::string_view bytes) {
  QString out(qsizetype(bytes.size()), Qt::Uninitialized);
  QChar* p = out.data();
  for (unsigned char c : bytes) *p++ = QChar(c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : char16_t(c));
  return out;
}

QByteArray ToAnsi(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  for (QChar ch : text) {
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
      out.append(char(u));
      continue;
    }
    char byte = '?';
    for (int i = 0; i < 32; ++i)
      if (kHigh[i] == u) byte = char(0x80 + i);
    out.append(byte);
  }
  return out;
}

}  // namespace kivo::platform
