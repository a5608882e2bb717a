// AVX2 rows: 32 bytes per step. Built with AVX2 enabled; used only when the processor (and the
// system, which must save the wide registers) has it. Only this file's own code runs with AVX2:
// everything it shares with other files has internal linkage.
#include "RowKernels.h"
#include "RowsSimd.h"

#include <immintrin.h>

namespace mirlox {
namespace {

struct V256 {
  using T = __m256i;
  static constexpr usize kBytes = 32;
  static T Load(const u8* p) { return _mm256_loadu_si256(reinterpret_cast<const T*>(p)); }
  static void Store(u8* p, T v) { _mm256_storeu_si256(reinterpret_cast<T*>(p), v); }
  static T Zero() { return _mm256_setzero_si256(); }
  static T Set8(u32 x) { return _mm256_set1_epi8(char(x)); }
  static T Set16(u32 x) { return _mm256_set1_epi16(short(x)); }
  static T Set32(u32 x) { return _mm256_set1_epi32(int(x)); }
  static T And(T a, T b) { return _mm256_and_si256(a, b); }
  static T Or(T a, T b) { return _mm256_or_si256(a, b); }
  static T Select(T mask, T a, T b) { return _mm256_blendv_epi8(b, a, mask); }
  static T Add8(T a, T b) { return _mm256_add_epi8(a, b); }
  static T Add16(T a, T b) { return _mm256_add_epi16(a, b); }
  static T Add32(T a, T b) { return _mm256_add_epi32(a, b); }
  static T Sub16(T a, T b) { return _mm256_sub_epi16(a, b); }
  static T Srl16(T a) { return _mm256_srli_epi16(a, 1); }
  static T Srl32(T a) { return _mm256_srli_epi32(a, 1); }
  static T CmpEq8(T a, T b) { return _mm256_cmpeq_epi8(a, b); }
  static T CmpEq16(T a, T b) { return _mm256_cmpeq_epi16(a, b); }
  static T CmpEq32(T a, T b) { return _mm256_cmpeq_epi32(a, b); }
  static T CmpGt16(T a, T b) { return _mm256_cmpgt_epi16(a, b); }
  static bool NoneSet(T mask) { return _mm256_movemask_epi8(mask) == 0; }
  static bool AllSet(T mask) { return _mm256_movemask_epi8(mask) == -1; }
  // Byte shifts across the pair of vectors; alignr works per 128-bit lane, so the lane that
  // straddles the two vectors is built first with a lane permute.
  template <int N>
  static T Down(T a, T b) { return _mm256_alignr_epi8(_mm256_permute2x128_si256(a, b, 0x21), a, N); }
  template <int N>
  static T Up(T prev, T a) { return _mm256_alignr_epi8(a, _mm256_permute2x128_si256(prev, a, 0x21), 16 - N); }
};

}  // namespace

constinit const RowKernels kAvx2Rows = SimdKernels<V256>("avx2");

}  // namespace mirlox
