// SIMD rows written once over a vector type V: V128 (SSE2) or V256 (AVX2), defined by the file
// that includes this. Every row is "align, SIMD body, scalar tail": the scalar rules up to a
// destination on a vector boundary, whole vectors, then the scalar rules for what is left, so
// no load or store ever reaches past the row. Lane-wise shifts by one (16- or 32-bit lanes)
// give the same halves as shifting a whole pair or pixel, because the halving mask clears the
// bit a neighbour would shift in.
#pragma once

#include "PixelRules.h"

namespace mirlox {
namespace {

// 24-bit rows go in blocks of three vectors, which always start on a pixel boundary.
struct Pattern96 {
  alignas(32) u8 bytes[96];
};
constexpr Pattern96 EveryThirdByte(usize offset, u8 value) {
  Pattern96 p{};
  for (usize i = 0; i < 96; ++i) p.bytes[i] = i % 3 == offset ? value : 0;
  return p;
}
constexpr Pattern96 kPixelLead = EveryThirdByte(0, 0xFF);  // the first byte of every 24-bit pixel
constexpr Pattern96 kNightAdd24 = EveryThirdByte(2, 0x20);  // +32 on byte 2 of every 24-bit pixel

// A blend row whose pixels each sit within one vector lane: `scalar(d, s, n)` does n pixels one
// by one, `vector(dv, sv)` a vector of them; the head goes in steps of `Step` pixels.
template <class V, usize Bpp, usize Step, class Scalar, class Vector>
void SimdBlendRow(u8* d, const u8* s, usize width, Scalar scalar, Vector vector) {
  constexpr usize kPixels = V::kBytes / Bpp;
  const usize head = PixelsToAlign(d, Bpp, Step, V::kBytes, width);
  scalar(d, s, head);
  usize i = head;
  for (; i + kPixels <= width; i += kPixels)
    V::Store(d + Bpp * i, vector(V::Load(d + Bpp * i), V::Load(s + Bpp * i)));
  scalar(d + Bpp * i, s + Bpp * i, width - i);
}

template <class V, u32 M>
void SimdAlphaRow16(u8* d, const u8* s, usize width) {
  const auto mask = V::Set16(M);
  const auto zero = V::Zero();
  // Whole pairs before the body, so every 32-bit lane holds one pair.
  SimdBlendRow<V, 2, 2>(d, s, width, AlphaPixels16<M>, [&](auto dv, auto sv) {
    const auto clearPixel = V::CmpEq16(sv, zero);
    const auto clearPair = V::CmpEq32(sv, zero);
    const auto borrowed = V::Or(sv, V::And(clearPixel, dv));
    const auto blend = V::Add16(V::And(V::Srl16(dv), mask), V::And(V::Srl16(borrowed), mask));
    return V::Select(clearPair, dv, blend);
  });
}

template <class V>
void SimdAlphaRow24(u8* d, const u8* s, usize width) {
  constexpr usize kPixels = V::kBytes;  // three vectors of bytes
  constexpr usize kB = V::kBytes;
  const usize head = PixelsToAlign(d, 3, 1, kB, width);
  AlphaPixels24(d, s, head);
  const auto half = V::Set8(0x7F);
  const auto zero = V::Zero();
  const auto lead0 = V::Load(kPixelLead.bytes);
  const auto lead1 = V::Load(kPixelLead.bytes + kB);
  const auto lead2 = V::Load(kPixelLead.bytes + 2 * kB);
  usize i = head;
  for (; i + kPixels <= width; i += kPixels) {
    u8* dp = d + 3 * i;
    const u8* sp = s + 3 * i;
    const auto s0 = V::Load(sp), s1 = V::Load(sp + kB), s2 = V::Load(sp + 2 * kB);
    const auto d0 = V::Load(dp), d1 = V::Load(dp + kB), d2 = V::Load(dp + 2 * kB);
    const auto z0 = V::CmpEq8(s0, zero), z1 = V::CmpEq8(s1, zero), z2 = V::CmpEq8(s2, zero);
    const auto b0 = V::Add8(V::And(V::Srl16(d0), half), V::And(V::Srl16(s0), half));
    const auto b1 = V::Add8(V::And(V::Srl16(d1), half), V::And(V::Srl16(s1), half));
    const auto b2 = V::Add8(V::And(V::Srl16(d2), half), V::And(V::Srl16(s2), half));
    // Whole blocks of opaque or of transparent pixels are common in pictures and skip the
    // per-pixel mask, which costs more than the blend itself.
    if (V::NoneSet(V::Or(V::Or(z0, z1), z2))) {
      V::Store(dp, b0);
      V::Store(dp + kB, b1);
      V::Store(dp + 2 * kB, b2);
      continue;
    }
    if (V::AllSet(V::And(V::And(z0, z1), z2))) continue;
    // On the first byte of each pixel: all three of its source bytes are 0.
    const auto a0 = V::And(V::And(z0, lead0), V::And(V::template Down<1>(z0, z1), V::template Down<2>(z0, z1)));
    const auto a1 = V::And(V::And(z1, lead1), V::And(V::template Down<1>(z1, z2), V::template Down<2>(z1, z2)));
    const auto a2 = V::And(V::And(z2, lead2), V::And(V::template Down<1>(z2, zero), V::template Down<2>(z2, zero)));
    // Spread over the pixel's other two bytes.
    const auto c0 = V::Or(a0, V::Or(V::template Up<1>(zero, a0), V::template Up<2>(zero, a0)));
    const auto c1 = V::Or(a1, V::Or(V::template Up<1>(a0, a1), V::template Up<2>(a0, a1)));
    const auto c2 = V::Or(a2, V::Or(V::template Up<1>(a1, a2), V::template Up<2>(a1, a2)));
    V::Store(dp, V::Select(c0, d0, b0));
    V::Store(dp + kB, V::Select(c1, d1, b1));
    V::Store(dp + 2 * kB, V::Select(c2, d2, b2));
  }
  AlphaPixels24(d + 3 * i, s + 3 * i, width - i);
}

template <class V>
void SimdAlphaRow32(u8* d, const u8* s, usize width) {
  const auto colour = V::Set32(0xFFFFFF);
  const auto half = V::Set32(kHalf24);
  const auto zero = V::Zero();
  SimdBlendRow<V, 4, 1>(d, s, width, AlphaPixels32, [&](auto dv, auto sv) {
    const auto clear = V::CmpEq32(V::And(sv, colour), zero);
    return V::Select(clear, dv, V::Add32(V::And(V::Srl32(dv), half), V::And(V::Srl32(sv), half)));
  });
}

// A row changed pixel by pixel in place, each pixel within one vector lane: `scalar(p, n)` does
// n pixels one by one, `vector(v)` a vector of them.
template <class V, usize Bpp, class Scalar, class Vector>
void SimdMapRow(u8* p, usize width, Scalar scalar, Vector vector) {
  constexpr usize kPixels = V::kBytes / Bpp;
  const usize head = PixelsToAlign(p, Bpp, 1, V::kBytes, width);
  scalar(p, head);
  usize i = head;
  for (; i + kPixels <= width; i += kPixels) V::Store(p + Bpp * i, vector(V::Load(p + Bpp * i)));
  scalar(p + Bpp * i, width - i);
}

template <class V>
void SimdNightRow555(u8* p, usize width) {
  const auto mask = V::Set16(kHalf555);
  const auto add = V::Set16(0x2800);
  SimdMapRow<V, 2>(p, width, NightPixels555, [&](auto v) { return V::Add16(V::And(V::Srl16(v), mask), add); });
}

template <class V>
void SimdNightRow565(u8* p, usize width) {
  const usize grouped = width - width % 4;
  const auto mask = V::Set16(kHalf565);
  const auto zero = V::Zero();
  // In the groups the signed compare gives -1 where the +1 belongs.
  SimdMapRow<V, 2>(p, grouped, NightGroups565,
                   [&](auto v) { return V::Sub16(V::And(V::Srl16(v), mask), V::CmpGt16(v, zero)); });
  NightTail565(p + 2 * grouped, width % 4);
}

template <class V>
void SimdNightRow24(u8* p, usize width) {
  constexpr usize kPixels = V::kBytes;
  constexpr usize kB = V::kBytes;
  const usize head = PixelsToAlign(p, 3, 1, kB, width);
  NightPixels24(p, head);
  const auto half = V::Set8(0x7F);
  const auto add0 = V::Load(kNightAdd24.bytes);
  const auto add1 = V::Load(kNightAdd24.bytes + kB);
  const auto add2 = V::Load(kNightAdd24.bytes + 2 * kB);
  usize i = head;
  for (; i + kPixels <= width; i += kPixels) {
    u8* q = p + 3 * i;
    V::Store(q, V::Add8(V::And(V::Srl16(V::Load(q)), half), add0));
    V::Store(q + kB, V::Add8(V::And(V::Srl16(V::Load(q + kB)), half), add1));
    V::Store(q + 2 * kB, V::Add8(V::And(V::Srl16(V::Load(q + 2 * kB)), half), add2));
  }
  NightPixels24(p + 3 * i, width - i);
}

template <class V>
void SimdNightRow32(u8* p, usize width) {
  const auto mask = V::Set32(0x7F7F7F7F);
  const auto add = V::Set32(0x200000);
  SimdMapRow<V, 4>(p, width, NightPixels32, [&](auto v) { return V::Add32(V::And(V::Srl32(v), mask), add); });
}

template <class V>
constexpr RowKernels SimdKernels(const char* name) {
  return {name,
          {SimdAlphaRow16<V, kHalf555>, SimdAlphaRow16<V, kHalf565>, nullptr, SimdAlphaRow24<V>, SimdAlphaRow32<V>},
          {SimdNightRow555<V>, SimdNightRow565<V>, nullptr, SimdNightRow24<V>, SimdNightRow32<V>}};
}

}  // namespace
}  // namespace mirlox
