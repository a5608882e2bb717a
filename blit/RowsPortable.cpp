// Portable rows: plain C++ for any processor, 16-bit blends two pixels per 32-bit word and the
// 5-5-5 night effect four pixels per 64-bit word.
#include "PixelRules.h"
#include "RowKernels.h"

namespace mirlox {
namespace {

void NightRow555(u8* p, usize width) {
  constexpr u64 mask = 0x3DEF3DEF3DEF3DEFull;
  constexpr u64 add = 0x2800280028002800ull;
  const usize words = width / 4;
  for (usize i = 0; i < words; ++i, p += 8) Store64(p, ((Load64(p) >> 1) & mask) + add);
  NightPixels555(p, width % 4);
}

void NightRow565(u8* p, usize width) {
  const usize grouped = width - width % 4;
  NightGroups565(p, grouped);
  NightTail565(p + grouped * 2, width % 4);
}

const RowKernels kPortable = {
    "portable",
    {AlphaPixels16<kHalf555>, AlphaPixels16<kHalf565>, nullptr, AlphaPixels24, AlphaPixels32},
    {NightRow555, NightRow565, nullptr, NightPixels24, NightPixels32},
};

}  // namespace

const RowKernels& PortableKernels() { return kPortable; }

}  // namespace mirlox
