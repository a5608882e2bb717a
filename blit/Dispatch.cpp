// The choice of row table by what the processor runs. Asked on every call: the answer is a
// couple of loads, and the library keeps no state of its own.
#include "RowKernels.h"

namespace mirlox {

#if MIRLOX_X86_ROWS
const RowKernels* Sse2Kernels() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse2") ? &kSse2Rows : nullptr;
}

const RowKernels* Avx2Kernels() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? &kAvx2Rows : nullptr;
}
#else
const RowKernels* Sse2Kernels() { return nullptr; }
const RowKernels* Avx2Kernels() { return nullptr; }
#endif

const RowKernels& BestKernels() {
  if (const RowKernels* rows = Avx2Kernels()) return *rows;
  if (const RowKernels* rows = Sse2Kernels()) return *rows;
  return PortableKernels();
}

}  // namespace mirlox
