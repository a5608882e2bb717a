/*
 * Checks the seeded generator: same seed, same sequence of non-negative 31-bit values. It also
 * checks the modulo helper, the weighted pick with its running sum, and seeding from a replaceable
 * clock.
 */
#include "Random.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Reseeds before drawing, so each call's result does not depend on earlier draws.
std::vector<std::int32_t> Draws(std::uint32_t seed, int n) {
  Random::Seed(seed);
  std::vector<std::int32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(Random::Next());
  return out;
}

TEST(Random, SameSeedRepeatsAndResultsAreNonNegative31Bit) {
  const auto a = Draws(42, 1000);
  EXPECT_EQ(a, Draws(42, 1000));
  EXPECT_NE(a, Draws(43, 1000));
  bool highHalfSeen = false;
  for (auto v : a) {
    EXPECT_GE(v, 0);
    if (v >= (1 << 30)) highHalfSeen = true;
  }
  EXPECT_TRUE(highHalfSeen);  // the whole 31-bit range is used
}

TEST(Random, BelowIsTheDrawModuloNAndZeroDrawsNothing) {
  Random::Seed(7);
  const std::int32_t first = Random::Next();
  const std::int32_t second = Random::Next();
  Random::Seed(7);
  // Below(0) draws nothing, so the next Below still gets the first draw of seed 7.
  EXPECT_EQ(Random::Below(0), 0u);  // consumes nothing
  EXPECT_EQ(Random::Below(1000), static_cast<std::uint64_t>(first) % 1000);
  EXPECT_EQ(Random::Below(3), static_cast<std::uint64_t>(second) % 3);
}

TEST(Random, WeightedPickTakesFirstEntryWhoseRunningSumExceedsTheDraw) {
  const std::array<int, 4> weights{0, 3, 0, 1};
  std::array<int, 4> hits{};
  Random::Seed(1);
  // The total weight is 4, so about 3000 picks go to entry 1 and 1000 to entry 3. The bounds leave
  // slack for the spread of this seed.
  for (int i = 0; i < 4000; ++i) ++hits[Random::WeightedPick(4, [&](int k) { return weights[k]; })];
  EXPECT_EQ(hits[0], 0);
  EXPECT_EQ(hits[2], 0);
  EXPECT_GT(hits[1], 2700);
  EXPECT_GT(hits[3], 800);

  // Reproduce one pick by hand: the draw below 4 decides.
  Random::Seed(9);
  const auto r = static_cast<int>(Random::Next() % 4);
  Random::Seed(9);
  // The running sums are 0, 3, 3, 4. A draw of 0 to 2 is first exceeded at entry 1, and a draw of
  // 3 only at entry 3.
  EXPECT_EQ(Random::WeightedPick(4, [&](int k) { return weights[k]; }), r < 3 ? 1 : 3);
}

TEST(Random, ZeroTotalWeightTakesEntryZeroWithoutDrawing) {
  Random::Seed(5);
  const std::int32_t expected = Random::Next();
  Random::Seed(5);
  EXPECT_EQ(Random::WeightedPick(3, [](int) { return 0; }), 0);
  EXPECT_EQ(Random::WeightedPick(2, [](int) { return -4; }), 0);
  // Neither pick had a positive weight, so neither drew, and this is still the first draw of seed
  // 5.
  EXPECT_EQ(Random::Next(), expected);
}

std::time_t FixedClock() { return 1234; }

TEST(Random, SeedFromClockUsesTheReplaceableClock) {
  Random::SetClock(FixedClock);
  Random::SeedFromClock();
  const auto a = Random::Next();
  Random::Seed(1234);
  // SeedFromClock seeds with the clock's value, so its first draw equals that of Seed(1234).
  EXPECT_EQ(Random::Next(), a);
  Random::SetClock(nullptr);
}

}  // namespace
