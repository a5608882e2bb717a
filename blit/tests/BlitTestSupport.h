// What the Mirlox tests share: the ways in (the exported routines and each row table) and a
// rectangle inside a larger guarded buffer.
#pragma once

#include "Mirlox.h"
#include "RowKernels.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace mirlox_test {

// One way into the routines. `rows` null means the exported functions (best table).
struct BlitPath {
  std::string name;
  const mirlox::RowKernels* rows;
  bool available;

  std::int32_t Alpha(void* dst, const void* src, std::int32_t w, std::int32_t h, std::int32_t srcPitch,
                     std::int32_t dstPitch, std::int32_t format) const {
    return rows ? mirlox::BltAlphaWith(*rows, dst, src, w, h, srcPitch, dstPitch, format)
                : BltAlphaFast(dst, src, w, h, srcPitch, dstPitch, format);
  }
  std::int32_t Noche(void* p, std::int32_t w, std::int32_t h, std::int32_t pitch, std::int32_t format) const {
    return rows ? mirlox::BltNocheWith(*rows, p, w, h, pitch, format) : BltEfectoNoche(p, w, h, pitch, format);
  }
};

inline std::vector<BlitPath> AllPaths() {
  return {{"exported", nullptr, true},
          {"portable", &mirlox::PortableKernels(), true},
          {"sse2", mirlox::Sse2Kernels(), mirlox::Sse2Kernels() != nullptr},
          {"avx2", mirlox::Avx2Kernels(), mirlox::Avx2Kernels() != nullptr}};
}

inline std::string PathName(const testing::TestParamInfo<BlitPath>& info) { return info.param.name; }

inline std::ostream& operator<<(std::ostream& os, const BlitPath& p) { return os << p.name; }

constexpr int kFormats[] = {Fmt555, Fmt565, Fmt24, Fmt32};

inline int BytesPerPixel(int format) { return format == Fmt24 ? 3 : format == Fmt32 ? 4 : 2; }

// A width x height rectangle inside a buffer with guard bytes before and after it and `extra`
// bytes of padding after each row. With a negative pitch the first row lies last in memory.
// `offset` shifts the whole rectangle, so row starts fall on any alignment.
class Canvas {
 public:
  static constexpr std::size_t kGuard = 48;

  Canvas(int bpp, int width, int height, int extra, bool negative, int offset) : bpp_(bpp), width_(width), height_(height) {
    const int rowBytes = width * bpp;
    const int stride = rowBytes + extra;
    pitch_ = negative ? -stride : stride;
    const std::size_t span = height > 0 ? std::size_t(height - 1) * stride + rowBytes : 0;
    bytes.assign(kGuard + offset + span + kGuard, 0);
    first_ = kGuard + offset + (negative && height > 0 ? std::size_t(height - 1) * stride : 0);
  }

  std::uint8_t* First() { return bytes.data() + first_; }
  std::int32_t Pitch() const { return pitch_; }

  // Random bytes everywhere, then pixels of the rectangle drawn from zero, special and random
  // values, so transparent pixels and pairs, sign bits and saturated channels all turn up.
  void Fill(std::mt19937& rng) {
    for (auto& b : bytes) b = std::uint8_t(rng());
    static const std::uint32_t special[] = {0x8000, 0xFFFF, 0x0001, 0x7FFF, 0xF800, 0xFF000000,
                                            0xFFFFFFFF, 0x01000000, 0x00FFFFFF, 0x00010000};
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        std::uint32_t v = rng();
        const unsigned kind = rng() % 8;
        if (kind < 3) v = 0;
        else if (kind < 5) v = special[rng() % std::size(special)];
        std::uint8_t* p = First() + std::ptrdiff_t(y) * pitch_ + x * bpp_;
        for (int b = 0; b < bpp_; ++b) p[b] = std::uint8_t(v >> (8 * b));
      }
  }

  bool InRect(std::size_t index) const {
    for (int y = 0; y < height_; ++y) {
      const std::ptrdiff_t start = std::ptrdiff_t(first_) + std::ptrdiff_t(y) * pitch_;
      if (std::ptrdiff_t(index) >= start && std::ptrdiff_t(index) < start + width_ * bpp_) return true;
    }
    return false;
  }

  std::vector<std::uint8_t> bytes;

 private:
  int bpp_, width_, height_;
  std::int32_t pitch_ = 0;
  std::size_t first_ = 0;
};

// "" when equal, else where the first difference lies.
inline std::string FirstDifference(const Canvas& got, const Canvas& want) {
  for (std::size_t i = 0; i < got.bytes.size(); ++i)
    if (got.bytes[i] != want.bytes[i])
      return "byte " + std::to_string(i) + (got.InRect(i) ? " (inside" : " (OUTSIDE") + " the rectangle): got " +
             std::to_string(got.bytes[i]) + ", want " + std::to_string(want.bytes[i]);
  return "";
}

}  // namespace mirlox_test
