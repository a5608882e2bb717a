#pragma once
// The program's one pseudo-random generator.
//
// Every random choice of the engine goes through here, so a test that seeds it
// (or fixes the clock it seeds from) gets the same names on every run.
// Results are non-negative 31-bit numbers. A draw below n is the next result
// modulo n; when n is 0 nothing is drawn and the draw is 0.
#include <cstdint>
#include <ctime>

namespace Random {

void Seed(std::uint32_t seed);
std::int32_t Next();  // 0 .. 2^31 - 1
std::uint64_t Below(std::uint64_t n);

// Seeds from the clock (seconds). Tests may replace the clock so that the
// engine's own clock seeding becomes repeatable; nullptr restores time().
using ClockFn = std::time_t (*)();
void SetClock(ClockFn clock);
void SeedFromClock();

// Weighted choice among n entries: a draw r below the total weight, then the
// first entry whose running sum exceeds r. Negative weights count as 0. When
// the total is 0 nothing is drawn and entry 0 is taken.
template <typename WeightOf>
int WeightedPick(int n, WeightOf weightOf) {
  std::uint64_t total = 0;
  for (int i = 0; i < n; ++i) {
    const long long w = weightOf(i);
    if (w > 0) total += static_cast<std::uint64_t>(w);
  }
  const std::uint64_t r = Below(total);
  std::uint64_t sum = 0;
  for (int i = 0; i < n; ++i) {
    const long long w = weightOf(i);
    if (w > 0) sum += static_cast<std::uint64_t>(w);
    if (sum > r) return i;
  }
  return 0;
}

}  // namespace Random
