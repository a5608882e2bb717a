// The per-pixel rules, in scalar code: the portable rows are made of them, and the SIMD rows
// use them for the pixels before an aligned start and after the last whole vector.
// Everything here has internal linkage so that a file built for wider instructions keeps its
// own copy and never lends it to code that runs on any processor.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mirlox {
namespace {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using usize = std::size_t;

// Halving masks: (p >> 1) & M halves every channel and drops the bit a neighbour shifts in.
constexpr u32 kHalf555 = 0x3DEF;
constexpr u32 kHalf565 = 0x7BEF;
constexpr u32 kHalf24 = 0x7F7F7F;

// Pixels are little-endian whatever the processor; compilers turn these into plain loads.
inline u32 Load16(const u8* p) { return u32(p[0]) | u32(p[1]) << 8; }
inline u32 Load24(const u8* p) { return Load16(p) | u32(p[2]) << 16; }
inline u32 Load32(const u8* p) { return Load24(p) | u32(p[3]) << 24; }
inline u64 Load64(const u8* p) { return u64(Load32(p)) | u64(Load32(p + 4)) << 32; }
inline void Store16(u8* p, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}
inline void Store24(u8* p, u32 v) {
  Store16(p, v);
  p[2] = u8(v >> 16);
}
inline void Store32(u8* p, u32 v) {
  Store24(p, v);
  p[3] = u8(v >> 24);
}
inline void Store64(u8* p, u64 v) {
  Store32(p, u32(v));
  Store32(p + 4, u32(v >> 32));
}

// --- BltAlphaFast ---

// 16-bit pixels go in pairs, one 32-bit word each (left pixel low). A transparent pair stays;
// otherwise a transparent half borrows the destination's half, so that pixel only loses the
// low bit of each channel. `n` pixels from the start of a pair; when n is odd the last one
// (always the last of its row) is done alone, and transparent means untouched.
template <u32 M>
inline void AlphaPixels16(u8* d, const u8* s, usize n) {
  constexpr u32 mm = M | M << 16;
  for (usize i = 0; i + 2 <= n; i += 2, d += 4, s += 4) {
    u32 sp = Load32(s);
    if (sp == 0) continue;
    const u32 dp = Load32(d);
    if ((sp & 0xFFFF) == 0) sp |= dp & 0xFFFF;
    if ((sp >> 16) == 0) sp |= dp & 0xFFFF0000;
    Store32(d, ((dp >> 1) & mm) + ((sp >> 1) & mm));
  }
  if (n % 2) {
    const u32 sp = Load16(s);
    if (sp != 0) Store16(d, ((sp >> 1) & M) + ((Load16(d) >> 1) & M));
  }
}

inline void AlphaPixels24(u8* d, const u8* s, usize n) {
  for (usize i = 0; i < n; ++i, d += 3, s += 3) {
    const u32 sp = Load24(s);
    if (sp != 0) Store24(d, ((Load24(d) >> 1) & kHalf24) + ((sp >> 1) & kHalf24));
  }
}

// The source's fourth byte does not count for transparency; a blended pixel's fourth byte is 0.
inline void AlphaPixels32(u8* d, const u8* s, usize n) {
  for (usize i = 0; i < n; ++i, d += 4, s += 4) {
    const u32 sp = Load32(s);
    if ((sp & 0xFFFFFF) != 0) Store32(d, ((Load32(d) >> 1) & kHalf24) + ((sp >> 1) & kHalf24));
  }
}

// --- BltEfectoNoche ---

// 10 added to the high field.
inline void NightPixels555(u8* p, usize n) {
  for (usize i = 0; i < n; ++i, p += 2) Store16(p, ((Load16(p) >> 1) & kHalf555) + 0x2800);
}

// Inside the groups of four: +1 only for a pixel that is positive as a signed 16-bit value.
inline void NightGroups565(u8* p, usize n) {
  for (usize i = 0; i < n; ++i, p += 2) {
    const u32 v = Load16(p);
    Store16(p, ((v >> 1) & kHalf565) + (v != 0 && v < 0x8000 ? 1 : 0));
  }
}

// After the last group of four: +1 for every pixel.
inline void NightTail565(u8* p, usize n) {
  for (usize i = 0; i < n; ++i, p += 2) Store16(p, ((Load16(p) >> 1) & kHalf565) + 1);
}

// 32 added to byte 2.
inline void NightPixels24(u8* p, usize n) {
  for (usize i = 0; i < n; ++i, p += 3) Store24(p, ((Load24(p) >> 1) & kHalf24) + 0x200000);
}

// All four bytes halved, 32 added to byte 2.
inline void NightPixels32(u8* p, usize n) {
  for (usize i = 0; i < n; ++i, p += 4) Store32(p, ((Load32(p) >> 1) & 0x7F7F7F7F) + 0x200000);
}

// Pixels to do one by one (in steps of `step`) before `p` sits on an `align`-byte boundary;
// 0 when no such count exists (a 16-bit row on an odd address): then the body runs unaligned.
inline usize PixelsToAlign(const u8* p, usize bytesPerPixel, usize step, usize align, usize width) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  for (usize k = 0; k < align && k <= width; k += step)
    if (((at + k * bytesPerPixel) & (align - 1)) == 0) return k;
  return 0;
}

}  // namespace
}  // namespace mirlox
