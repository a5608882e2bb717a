// The two routines as plain per-pixel rules, one pixel at a time and sharing no code with the
// library: the reference that tests compare every row table with and that the benchmark times
// the fast paths against.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plain {

inline int BytesPerPixel(std::int32_t format) {
  switch (format) {
    case 0:
    case 1: return 2;
    case 3: return 3;
    case 4: return 4;
    default: return 0;
  }
}

inline std::uint32_t ReadPixel(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  for (int b = 0; b < bytes; ++b) v |= std::uint32_t(p[b]) << (8 * b);
  return v;
}

inline void WritePixel(std::uint8_t* p, int bytes, std::uint32_t v) {
  for (int b = 0; b < bytes; ++b) p[b] = std::uint8_t(v >> (8 * b));
}

inline std::int32_t Alpha(void* dst, const void* src, std::int32_t width, std::int32_t height, std::int32_t srcPitch,
                          std::int32_t dstPitch, std::int32_t format) {
  const int bpp = BytesPerPixel(format);
  if (bpp == 0) return -1;
  const std::uint32_t m = format == 0 ? 0x3DEF : format == 1 ? 0x7BEF : 0x7F7F7F;
  for (std::int32_t y = 0; y < height; ++y) {
    auto* drow = static_cast<std::uint8_t*>(dst) + std::ptrdiff_t(y) * dstPitch;
    auto* srow = static_cast<const std::uint8_t*>(src) + std::ptrdiff_t(y) * srcPitch;
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint32_t s = ReadPixel(srow + x * bpp, bpp);
      const std::uint32_t d = ReadPixel(drow + x * bpp, bpp);
      if (bpp == 2 && x < width - width % 2) {
        // In a pair: it stays only when both source pixels are 0; a lone 0 takes the destination.
        const std::int32_t partner = x % 2 == 0 ? x + 1 : x - 1;
        if (s == 0 && ReadPixel(srow + partner * bpp, bpp) == 0) continue;
        if (s == 0) s = d;
      } else if ((s & 0xFFFFFF) == 0) {
        continue;  // the odd last 16-bit pixel, or a 24/32-bit pixel with colour 0
      }
      WritePixel(drow + x * bpp, bpp, ((d >> 1) & m) + ((s >> 1) & m));
    }
  }
  return 0;
}

inline std::int32_t Noche(void* pixels, std::int32_t width, std::int32_t height, std::int32_t pitch,
                          std::int32_t format) {
  const int bpp = BytesPerPixel(format);
  if (bpp == 0) return -1;
  for (std::int32_t y = 0; y < height; ++y) {
    auto* row = static_cast<std::uint8_t*>(pixels) + std::ptrdiff_t(y) * pitch;
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint8_t* p = row + x * bpp;
      const std::uint32_t v = ReadPixel(p, bpp);
      if (format == 0) {
        WritePixel(p, 2, ((v >> 1) & 0x3DEF) + 0x2800);
      } else if (format == 1) {
        const bool inGroup = x < width - width % 4;
        const bool plusOne = inGroup ? std::int16_t(v) > 0 : true;
        WritePixel(p, 2, ((v >> 1) & 0x7BEF) + (plusOne ? 1 : 0));
      } else if (format == 3) {
        p[0] = std::uint8_t(p[0] >> 1);
        p[1] = std::uint8_t(p[1] >> 1);
        p[2] = std::uint8_t((p[2] >> 1) + 0x20);
      } else {
        WritePixel(p, 4, ((v >> 1) & 0x7F7F7F7F) + 0x00200000);
      }
    }
  }
  return 0;
}

}  // namespace plain
