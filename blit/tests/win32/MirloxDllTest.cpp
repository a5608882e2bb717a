// Mirlox.dll as an outside 32-bit caller uses it: loaded by name, both routines found by their
// plain names, called through hand-pushed stdcall frames on every stack alignment, and checked
// against exact values and the plain per-pixel rules. The same cases then run on each row table
// of the 32-bit build directly, so every path is tested in 32-bit code, not only the one this
// processor picks. Prints one line per failure; exit code 0 when every case passes.
#include "PlainBlit.h"
#include "RowKernels.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// One call made by hand: the arguments pushed last to first onto a stack `skew` bytes below a
// 16-byte boundary, the stack pointer noted before the pushes and after the return. A routine
// that removes exactly its own arguments leaves the two equal.
struct RawCall {
  void* fn;
  std::int32_t args[7];
  std::int32_t count;
  std::int32_t skew;
  std::int32_t espBefore, espAfter, result;
};

void CallRaw(RawCall* c) {
  __asm__ volatile(
      "movl %%esp, %%esi\n\t"
      "andl $-16, %%esp\n\t"
      "subl %c[skew](%%edi), %%esp\n\t"
      "movl %%esp, %c[before](%%edi)\n\t"
      "movl %c[count](%%edi), %%ecx\n\t"
      "1:\n\t"
      "pushl %c[args]-4(%%edi,%%ecx,4)\n\t"
      "decl %%ecx\n\t"
      "jnz 1b\n\t"
      "call *%c[fn](%%edi)\n\t"
      "movl %%eax, %c[result](%%edi)\n\t"
      "movl %%esp, %c[after](%%edi)\n\t"
      "movl %%esi, %%esp\n\t"
      :
      : "D"(c), [fn] "i"(offsetof(RawCall, fn)), [args] "i"(offsetof(RawCall, args)),
        [count] "i"(offsetof(RawCall, count)), [skew] "i"(offsetof(RawCall, skew)),
        [before] "i"(offsetof(RawCall, espBefore)), [after] "i"(offsetof(RawCall, espAfter)),
        [result] "i"(offsetof(RawCall, result))
      : "eax", "ecx", "edx", "esi", "memory", "cc");
}

std::int32_t Arg(const void* p) { return std::int32_t(reinterpret_cast<std::uintptr_t>(p)); }

// What the cases run on: the DLL's exports through raw stdcall frames, or one row table.
struct Target {
  std::string name;
  void* alpha;
  void* noche;
  const mirlox::RowKernels* rows;
};

int failures = 0;
int checked = 0;

void Fail(const std::string& what) {
  ++failures;
  std::printf("FAIL %s\n", what.c_str());
}

// Runs one call on fresh copies of the buffers and checks the result and the bytes; `dst` and
// `src` hold the whole buffers, `args` the arguments after the addresses' places. A DLL call
// goes through the raw frame on all four stack skews and checks the stack pointer too.
void Check(const std::string& name, const Target& t, bool blend, const std::int32_t* args, const Bytes& dst,
           const Bytes& src, std::size_t first, std::int32_t wantResult, const Bytes& wantDst) {
  for (std::int32_t skew : {0, 4, 8, 12}) {
    Bytes d = dst, s = src;
    std::string where = t.name + ": " + name;
    std::int32_t result = 0;
    if (t.rows) {
      result = blend ? mirlox::BltAlphaWith(*t.rows, d.data() + first, s.data() + first, args[2], args[3], args[4],
                                            args[5], args[6])
                     : mirlox::BltNocheWith(*t.rows, d.data() + first, args[1], args[2], args[3], args[4]);
    } else {
      RawCall c{};
      c.fn = blend ? t.alpha : t.noche;
      c.count = blend ? 7 : 5;
      c.skew = skew;
      std::memcpy(c.args, args, sizeof c.args);
      c.args[0] = Arg(d.data() + first);
      if (blend) c.args[1] = Arg(s.data() + first);
      CallRaw(&c);
      result = c.result;
      where += " (stack skew " + std::to_string(skew) + ")";
      if (c.espAfter != c.espBefore)
        Fail(where + ": stack pointer moved by " + std::to_string(c.espAfter - c.espBefore) + " bytes across the call");
    }
    ++checked;
    if (result != wantResult) Fail(where + ": result " + std::to_string(result));
    if (d != wantDst) Fail(where + ": destination differs");
    if (s != src) Fail(where + ": source written");
    if (t.rows) break;
  }
}

// Cases with their exact expected bytes.
struct Exact {
  const char* name;
  bool blend;
  std::int32_t format, width;
  Bytes src, dst, want;
  std::int32_t result;
};

void RunExact(const Target& t) {
  const Exact cases[] = {
      {"blend 565 pair (0, 0xF800)", true, 1, 2, {0, 0, 0x00, 0xF8}, {0xFF, 0xFF, 0, 0}, {0xDE, 0xF7, 0x00, 0x78}, 0},
      {"blend 565 pair (0, 0) stays", true, 1, 2, {0, 0, 0, 0}, {0x12, 0x34, 0x56, 0x78}, {0x12, 0x34, 0x56, 0x78}, 0},
      {"blend 555 odd last pixel transparent", true, 0, 3, {2, 0, 2, 0, 0, 0}, {8, 0, 8, 0, 0xFF, 0xFF},
       {5, 0, 5, 0, 0xFF, 0xFF}, 0},
      {"blend 32 fourth source byte ignored", true, 4, 2, {0, 0, 0, 0xFF, 2, 0, 0, 0xFF},
       {0x20, 0x40, 0x80, 0xFF, 0x20, 0x40, 0x80, 0xFF}, {0x20, 0x40, 0x80, 0xFF, 0x11, 0x20, 0x40, 0x00}, 0},
      {"blend 24", true, 3, 2, {0, 0, 0, 0xFE, 0, 2}, {9, 9, 9, 0x10, 0x20, 0x30}, {9, 9, 9, 0x87, 0x10, 0x19}, 0},
      {"blend unsupported format 2", true, 2, 2, {1, 1, 1, 1}, {5, 5, 5, 5}, {5, 5, 5, 5}, -1},
      {"blend width 0", true, 1, 0, {1, 1}, {5, 5}, {5, 5}, 0},
      {"night 565 width 5 of zeros", false, 1, 5, {}, Bytes(10, 0), {0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 0},
      {"night 565 group pixel 0x8000", false, 1, 4, {}, {0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80},
       {0, 0x40, 0, 0x40, 0, 0x40, 0, 0x40}, 0},
      {"night 555", false, 0, 1, {}, {0xFF, 0xFF}, {0xEF, 0x65}, 0},
      {"night 32 saturated", false, 4, 2, {}, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
       {0x7F, 0x7F, 0x9F, 0x7F, 0, 0, 0x20, 0}, 0},
      {"night 24", false, 3, 1, {}, {0xFF, 0x80, 0x00}, {0x7F, 0x40, 0x20}, 0},
      {"night unsupported format -1", false, -1, 1, {}, {1, 2, 3, 4}, {1, 2, 3, 4}, -1},
  };
  for (const Exact& c : cases) {
    const std::int32_t alphaArgs[7] = {0, 0, c.width, 1, 0, 0, c.format};
    const std::int32_t nocheArgs[7] = {0, c.width, 1, 0, c.format};
    Check(c.name, t, c.blend, c.blend ? alphaArgs : nocheArgs, c.dst, c.src, 0, c.result, c.want);
  }
}

// Random rectangles inside guarded buffers against the plain rules: every format, widths that
// cover the scalar heads, SIMD bodies and tails, padded and negative pitches, odd starts.
void RunAgainstPlainRules(const Target& t) {
  std::mt19937 rng(32);
  const int widths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 47, 48, 49, 64, 70};
  for (std::int32_t format : {0, 1, 3, 4})
    for (int w : widths)
      for (int layout = 0; layout < 4; ++layout) {
        const int bpp = plain::BytesPerPixel(format), h = 3, guard = 40;
        const int stride = w * bpp + (layout % 2 ? 9 : 0);
        const bool negative = layout >= 2;
        const std::int32_t pitch = negative ? -stride : stride;
        const std::size_t size = guard * 2 + 3 + std::size_t(stride) * h;
        const std::size_t first = guard + layout + (negative ? std::size_t(stride) * (h - 1) : 0);
        Bytes dst(size), src(size);
        for (auto& b : dst) b = std::uint8_t(rng());
        for (auto& b : src) b = rng() % 3 ? std::uint8_t(rng()) : 0;
        const std::string name = "format " + std::to_string(format) + " width " + std::to_string(w) +
                                 " layout " + std::to_string(layout);
        Bytes want = dst;
        plain::Alpha(want.data() + first, src.data() + first, w, h, pitch, pitch, format);
        const std::int32_t alphaArgs[7] = {0, 0, w, h, pitch, pitch, format};
        Check("blend " + name, t, true, alphaArgs, dst, src, first, 0, want);
        want = dst;
        plain::Noche(want.data() + first, w, h, pitch, format);
        const std::int32_t nocheArgs[7] = {0, w, h, pitch, format};
        Check("night " + name, t, false, nocheArgs, dst, src, first, 0, want);
      }
}

}  // namespace

int main() {
  HMODULE dll = LoadLibraryA("Mirlox.dll");
  if (!dll) {
    std::printf("FAIL LoadLibraryA(\"Mirlox.dll\"): error %lu\n", GetLastError());
    return 1;
  }
  Target dllTarget{"Mirlox.dll", reinterpret_cast<void*>(GetProcAddress(dll, "BltAlphaFast")),
                   reinterpret_cast<void*>(GetProcAddress(dll, "BltEfectoNoche")), nullptr};
  if (!dllTarget.alpha || !dllTarget.noche) {
    std::printf("FAIL GetProcAddress: BltAlphaFast %p, BltEfectoNoche %p\n", dllTarget.alpha, dllTarget.noche);
    return 1;
  }
  std::vector<Target> targets{dllTarget, {"portable rows", nullptr, nullptr, &mirlox::PortableKernels()}};
  if (mirlox::Sse2Kernels()) targets.push_back({"sse2 rows", nullptr, nullptr, mirlox::Sse2Kernels()});
  if (mirlox::Avx2Kernels()) targets.push_back({"avx2 rows", nullptr, nullptr, mirlox::Avx2Kernels()});
  for (const Target& t : targets) {
    RunExact(t);
    RunAgainstPlainRules(t);
  }
  FreeLibrary(dll);
  std::printf("%d calls checked on %d targets (the DLL picks %s rows), %d failures\n", checked, int(targets.size()),
              mirlox::BestKernels().name, failures);
  return failures == 0 ? 0 : 1;
}
