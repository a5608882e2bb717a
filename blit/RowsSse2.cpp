// SSE2 rows: 16 bytes per step. Built with SSE2 enabled; used only when the processor has it.
#include "RowKernels.h"
#include "RowsSimd.h"

#include <emmintrin.h>

namespace mirlox {
namespace {

struct V128 {
  using T = __m128i;
  static constexpr usize kBytes = 16;
  static T Load(const u8* p) { return _mm_loadu_si128(reinterpret_cast<const T*>(p)); }
  static void Store(u8* p, T v) { _mm_storeu_si128(reinterpret_cast<T*>(p), v); }
  static T Zero() { return _mm_setzero_si128(); }
  static T Set8(u32 x) { return _mm_set1_epi8(char(x)); }
  static T Set16(u32 x) { return _mm_set1_epi16(short(x)); }
  static T Set32(u32 x) { return _mm_set1_epi32(int(x)); }
  static T And(T a, T b) { return _mm_and_si128(a, b); }
  static T Or(T a, T b) { return _mm_or_si128(a, b); }
  static T Select(T mask, T a, T b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
  static T Add8(T a, T b) { return _mm_add_epi8(a, b); }
  static T Add16(T a, T b) { return _mm_add_epi16(a, b); }
  static T Add32(T a, T b) { return _mm_add_epi32(a, b); }
  static T Sub16(T a, T b) { return _mm_sub_epi16(a, b); }
  static T Srl16(T a) { return _mm_srli_epi16(a, 1); }
  static T Srl32(T a) { return _mm_srli_epi32(a, 1); }
  static T CmpEq8(T a, T b) { return _mm_cmpeq_epi8(a, b); }
  static T CmpEq16(T a, T b) { return _mm_cmpeq_epi16(a, b); }
  static T CmpEq32(T a, T b) { return _mm_cmpeq_epi32(a, b); }
  static T CmpGt16(T a, T b) { return _mm_cmpgt_epi16(a, b); }
  static bool NoneSet(T mask) { return _mm_movemask_epi8(mask) == 0; }
  static bool AllSet(T mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
  // Bytes of the pair (a low, b high) moved N places towards the low end: byte j = byte j + N.
  template <int N>
  static T Down(T a, T b) { return _mm_or_si128(_mm_srli_si128(a, N), _mm_slli_si128(b, 16 - N)); }
  // Bytes of the pair (prev low, a high) moved N places up, keeping the upper vector: byte j = byte j - N.
  template <int N>
  static T Up(T prev, T a) { return _mm_or_si128(_mm_slli_si128(a, N), _mm_srli_si128(prev, 16 - N)); }
};

}  // namespace

constinit const RowKernels kSse2Rows = SimdKernels<V128>("sse2");

}  // namespace mirlox
