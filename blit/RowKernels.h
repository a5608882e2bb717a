// Row functions per instruction set, as one table each: (routine, format) -> row function.
// The exported routines walk the rows and call the row function of the best table the
// processor runs; tests and benchmarks call any table directly.
#pragma once

#include "Mirlox.h"

#include <cstddef>
#include <cstdint>

// Callers on 32-bit Windows may enter with a stack aligned to 4 bytes only; SIMD spills need 16.
#if defined(__i386__)
#define MIRLOX_REALIGN __attribute__((force_align_arg_pointer))
#else
#define MIRLOX_REALIGN
#endif

namespace mirlox {

using AlphaRow = void (*)(std::uint8_t* dst, const std::uint8_t* src, std::size_t width);
using NightRow = void (*)(std::uint8_t* pixels, std::size_t width);

constexpr int kFormatSlots = 5;  // format codes 0..4; slot 2 (and any other code) is unsupported

struct RowKernels {
  const char* name;
  AlphaRow alpha[kFormatSlots];
  NightRow night[kFormatSlots];
};

const RowKernels& PortableKernels();
// Null when not built for this processor family or when this processor lacks the instructions.
const RowKernels* Sse2Kernels();
const RowKernels* Avx2Kernels();
// The widest table this processor runs.
const RowKernels& BestKernels();

// The tables of the x86 files (built with wider instructions); handed out only by the
// functions above, after asking the processor.
extern const RowKernels kSse2Rows;
extern const RowKernels kAvx2Rows;

// The exported routines, with the table given.
std::int32_t BltAlphaWith(const RowKernels& rows, void* dst, const void* src, std::int32_t width,
                          std::int32_t height, std::int32_t srcPitch, std::int32_t dstPitch, BltFormat format);
std::int32_t BltNocheWith(const RowKernels& rows, void* pixels, std::int32_t width, std::int32_t height,
                          std::int32_t pitch, BltFormat format);

}  // namespace mirlox
