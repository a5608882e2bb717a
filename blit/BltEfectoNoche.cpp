// BltEfectoNoche: in-place night effect; every channel halved, a fixed amount added to one.
#include "RowKernels.h"

namespace mirlox {

// Looks up the night row for the format in the given table and runs it on each row in turn. Code
// 2, codes outside 0..4 and empty table slots all give -1 before any pixel is read.
std::int32_t BltNocheWith(const RowKernels& rows, void* pixels, std::int32_t width, std::int32_t height,
                          std::int32_t pitch, BltFormat format) {
  const NightRow row = format >= 0 && format < kFormatSlots ? rows.night[format] : nullptr;
  if (row == nullptr) return -1;
  if (width <= 0 || height <= 0) return 0;
  auto* p = static_cast<std::uint8_t*>(pixels);
  // Pitch is added only between rows, so with height 1 the pitch is never used.
  for (std::int32_t y = 0;;) {
    row(p, static_cast<std::size_t>(width));
    if (++y == height) break;
    p += pitch;
  }
  return 0;
}

}  // namespace mirlox

extern "C" MIRLOX_API MIRLOX_REALIGN std::int32_t MIRLOX_CALL BltEfectoNoche(void* pixels, std::int32_t width,
                                                                             std::int32_t height, std::int32_t pitch,
                                                                             BltFormat format) {
  return mirlox::BltNocheWith(mirlox::BestKernels(), pixels, width, height, pitch, format);
}
