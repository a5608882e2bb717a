// A PCG32 generator (64-bit LCG state, permuted output) cut to 31 bits.
#include "Random.h"

namespace Random {
namespace {

std::uint64_t state = 0x853C49E6748FEA9BULL;
constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;

std::time_t SystemClock() { return std::time(nullptr); }
ClockFn clockFn = SystemClock;

// Each step advances the state but builds its output from the state before the step, so the output
// is a permutation of the old state.
std::uint32_t Step() {
  const std::uint64_t old = state;
  state = old * kMultiplier + kIncrement;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

}  // namespace

// The state is zeroed and stepped both before and after the seed is added, so equal seeds always
// give the same sequence.
void Seed(std::uint32_t seed) {
  state = 0;
  Step();
  state += seed;
  Step();
}

// Dropping the low output bit keeps the result within 0 to 2^31 - 1, so the cast to a signed value
// is never negative.
std::int32_t Next() { return static_cast<std::int32_t>(Step() >> 1); }

// When n is 0, returning early skips the step, so the state is unchanged.
std::uint64_t Below(std::uint64_t n) {
  if (n == 0) return 0;
  return static_cast<std::uint64_t>(Next()) % n;
}

void SetClock(ClockFn clock) { clockFn = clock ? clock : SystemClock; }

void SeedFromClock() { Seed(static_cast<std::uint32_t>(clockFn())); }

}  // namespace Random
