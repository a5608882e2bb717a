// Time per frame of both routines, every format, on 1920x1080 and 3840x2160 frames, and in the
// same run the two ratios that matter: against memcpy of the same destination bytes, and
// against the plain per-pixel rules. A summary table follows Google Benchmark's own output.
#include "Mirlox.h"
#include "PlainBlit.h"
#include "RowKernels.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{1920, 1080}, {3840, 2160}};
// Code 2 is left out because every row table has no function in that slot.
constexpr int kFormats[] = {Fmt555, Fmt565, Fmt24, Fmt32};
const char* FormatName(int f) { return f == Fmt555 ? "555" : f == Fmt565 ? "565" : f == Fmt24 ? "24" : "32"; }

// One source and one destination frame, tightly packed; about one source pixel in eight is 0.
struct Frame {
  int w, h, bpp;
  std::vector<std::uint8_t> src, dst;
  Frame(int width, int height, int format) : w(width), h(height), bpp(plain::BytesPerPixel(format)) {
    const std::size_t n = std::size_t(w) * h;
    src.resize(n * bpp);
    dst.resize(n * bpp);
    // A fixed seed gives every frame of a format the same data in every run. The zero test, the
    // source value and the destination value each take their own draw.
    std::mt19937 rng(42);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t s = rng() % 8 == 0 ? 0 : rng(), d = rng();
      for (int b = 0; b < bpp; ++b) {
        src[i * bpp + b] = std::uint8_t(s >> (8 * b));
        dst[i * bpp + b] = std::uint8_t(d >> (8 * b));
      }
    }
  }
  std::int32_t pitch() const { return w * bpp; }
};

// Frames are built on first use and kept per size and format, so all implementations of a routine
// share one frame. Each iteration changes dst in place, so later iterations and later benchmarks
// start from what earlier ones left.
Frame& FrameFor(Size size, int format) {
  static std::map<std::string, std::unique_ptr<Frame>> frames;
  auto& f = frames[std::to_string(size.w) + "x" + std::to_string(size.h) + "/" + std::to_string(format)];
  if (!f) f = std::make_unique<Frame>(size.w, size.h, format);
  return *f;
}

// Names look like blend/565/1920x1080/sse2. PrintSummary finds times by rebuilding the same
// string, so the two must stay in step.
std::string Name(bool blend, int format, Size size, const char* impl) {
  return std::string(blend ? "blend" : "night") + "/" + FormatName(format) + "/" + std::to_string(size.w) + "x" +
         std::to_string(size.h) + "/" + impl;
}

void Register(bool blend, int format, Size size) {
  auto add = [&](const char* impl, auto body) {
    benchmark::RegisterBenchmark(Name(blend, format, size, impl).c_str(), [=](benchmark::State& state) {
      Frame& f = FrameFor(size, format);
      for (auto _ : state) {
        body(f);
        // ClobberMemory keeps the stores from being dropped. Bytes processed count destination
        // bytes for every implementation, memcpy included, so the throughputs compare directly.
        benchmark::ClobberMemory();
      }
      state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.dst.size()));
    })->Unit(benchmark::kMicrosecond);
  };
  auto rows = [&](const char* impl, const mirlox::RowKernels* table) {
    // A table this processor cannot run is null and gets no benchmark, so its row is simply
    // absent.
    if (!table) return;
    add(impl, [=](Frame& f) {
      if (blend) mirlox::BltAlphaWith(*table, f.dst.data(), f.src.data(), f.w, f.h, f.pitch(), f.pitch(), format);
      else mirlox::BltNocheWith(*table, f.dst.data(), f.w, f.h, f.pitch(), format);
    });
  };
  add("mirlox", [=](Frame& f) {
    if (blend) BltAlphaFast(f.dst.data(), f.src.data(), f.w, f.h, f.pitch(), f.pitch(), format);
    else BltEfectoNoche(f.dst.data(), f.w, f.h, f.pitch(), format);
  });
  rows("avx2", mirlox::Avx2Kernels());
  rows("sse2", mirlox::Sse2Kernels());
  rows("portable", &mirlox::PortableKernels());
  // The copy writes the source over the shared destination frame.
  add("memcpy", [](Frame& f) { std::memcpy(f.dst.data(), f.src.data(), f.dst.size()); });
  add("plain", [=](Frame& f) {
    if (blend) plain::Alpha(f.dst.data(), f.src.data(), f.w, f.h, f.pitch(), f.pitch(), format);
    else plain::Noche(f.dst.data(), f.w, f.h, f.pitch(), format);
  });
}

// Console output as usual, and every run's time kept for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // Aggregate rows, such as means of repetitions, are skipped, and a later run of the same name
    // replaces an earlier one. Times are in microseconds, the unit set at registration.
    for (const Run& r : runs)
      if (r.aggregate_name.empty()) times[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};

void PrintSummary(const std::map<std::string, double>& t) {
  std::printf("\n%-7s %-4s %-10s %10s %10s %9s %10s %9s %12s\n", "routine", "fmt", "frame", "mirlox us", "memcpy us",
              "x memcpy", "plain us", "x faster", "portable us");
  for (bool blend : {true, false})
    for (int format : kFormats)
      for (Size size : kSizes) {
        auto at = [&](const char* impl) {
          auto it = t.find(Name(blend, format, size, impl));
          return it == t.end() ? 0.0 : it->second;
        };
        const double fast = at("mirlox"), copy = at("memcpy"), slow = at("plain");
        // A line is left out when its three main times are not all present, for instance when the
        // command line filters some benchmarks out. A missing portable time prints as 0.0.
        if (fast <= 0 || copy <= 0 || slow <= 0) continue;
        // x memcpy is mirlox over memcpy, where lower is better, and x faster is plain over
        // mirlox. For example, 300 us against 200 us for memcpy prints 1.50.
        std::printf("%-7s %-4s %4dx%-5d %10.1f %10.1f %9.2f %10.1f %9.2f %12.1f\n", blend ? "blend" : "night",
                    FormatName(format), size.w, size.h, fast, copy, fast / copy, slow, slow / fast, at("portable"));
      }
  // The targets are only printed; nothing checks the times against them or changes the exit code.
  std::printf("targets: blend <= 2.00 x memcpy, night <= 1.50 x memcpy, 16-bit formats >= 3.00 x plain\n");
}

}  // namespace

int main(int argc, char** argv) {
  for (bool blend : {true, false})
    for (int format : kFormats)
      for (Size size : kSizes) Register(blend, format, size);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintSummary(reporter.times);
  return 0;
}
