// BltAlphaFast: 50 % blend of a source rectangle onto a destination, source colour 0 transparent.
#include "RowKernels.h"

namespace mirlox {

std::int32_t BltAlphaWith(const RowKernels& rows, void* dst, const void* src, std::int32_t width,
                          std::int32_t height, std::int32_t srcPitch, std::int32_t dstPitch, BltFormat format) {
  const AlphaRow row = format >= 0 && format < kFormatSlots ? rows.alpha[format] : nullptr;
  if (row == nullptr) return -1;
  if (width <= 0 || height <= 0) return 0;
  auto* d = static_cast<std::uint8_t*>(dst);
  auto* s = static_cast<const std::uint8_t*>(src);
  // Row starts move on only between rows: nothing points past the last one.
  for (std::int32_t y = 0;;) {
    row(d, s, static_cast<std::size_t>(width));
    if (++y == height) break;
    d += dstPitch;
    s += srcPitch;
  }
  return 0;
}

}  // namespace mirlox

extern "C" MIRLOX_API MIRLOX_REALIGN std::int32_t MIRLOX_CALL BltAlphaFast(void* dst, const void* src, std::int32_t width,
                                                                           std::int32_t height, std::int32_t srcPitch,
                                                                           std::int32_t dstPitch, BltFormat format) {
  return mirlox::BltAlphaWith(mirlox::BestKernels(), dst, src, width, height, srcPitch, dstPitch, format);
}
