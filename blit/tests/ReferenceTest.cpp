// Every way into the routines against the plain per-pixel rules: all formats, widths 0..70,
// several heights, tight, padded and negative pitches, unaligned starts, guarded buffers.
#include "BlitTestSupport.h"
#include "PlainBlit.h"

#include <gtest/gtest.h>

namespace mirlox_test {
namespace {

// One buffer layout per side. Each triple is passed as the last three arguments of Canvas, so both
// blend buffers, and the night buffer through the dst fields, vary independently.
struct Layout {
  int dstExtra;
  bool dstNegative;
  int dstOffset;
  int srcExtra;
  bool srcNegative;
  int srcOffset;
};

// Offsets give odd, even and every 16/32-byte alignment class across the formats.
constexpr Layout kLayouts[] = {
    {0, false, 0, 0, false, 0},  {0, true, 1, 5, false, 3},    {7, false, 2, 0, true, 1},
    {13, true, 3, 19, true, 6},  {1, false, 17, 3, false, 30}, {32, false, 8, 2, true, 12},
};
constexpr int kHeights[] = {1, 2, 3, 5};
// Widths run from 0 to this value inclusive, so width 0 and every remainder of the vector widths
// are covered.
constexpr int kMaxWidth = 70;

class ReferenceTest : public testing::TestWithParam<BlitPath> {
 protected:
  void SetUp() override {
    if (!GetParam().available) GTEST_SKIP() << GetParam().name << " is not supported by this processor";
  }
};

// Builds the failure message from every loop variable. std::to_string prints the negative flags as
// 0 or 1.
std::string Describe(const char* routine, int format, int w, int h, const Layout& l) {
  return std::string(routine) + " format " + std::to_string(format) + " width " + std::to_string(w) + " height " +
         std::to_string(h) + " dst extra/neg/offset " + std::to_string(l.dstExtra) + "/" +
         std::to_string(l.dstNegative) + "/" + std::to_string(l.dstOffset) + " src " + std::to_string(l.srcExtra) +
         "/" + std::to_string(l.srcNegative) + "/" + std::to_string(l.srcOffset);
}

TEST_P(ReferenceTest, BlendMatchesPlainRules) {
  // A fixed seed makes any failing case repeat exactly on the next run.
  std::mt19937 rng(20261216);
  for (int format : kFormats)
    for (int w = 0; w <= kMaxWidth; ++w)
      for (int h : kHeights)
        for (const Layout& l : kLayouts) {
          const int bpp = BytesPerPixel(format);
          Canvas dst(bpp, w, h, l.dstExtra, l.dstNegative, l.dstOffset);
          Canvas src(bpp, w, h, l.srcExtra, l.srcNegative, l.srcOffset);
          dst.Fill(rng);
          src.Fill(rng);
          // The expected result is the plain rules applied to a copy of the destination, using the
          // same source and pitches as the tested path.
          Canvas want = dst;
          const Canvas srcBefore = src;
          ASSERT_EQ(plain::Alpha(want.First(), src.First(), w, h, src.Pitch(), dst.Pitch(), format), 0);
          ASSERT_EQ(GetParam().Alpha(dst.First(), src.First(), w, h, src.Pitch(), dst.Pitch(), format), 0)
              << Describe("blend", format, w, h, l);
          ASSERT_EQ(FirstDifference(dst, want), "") << Describe("blend", format, w, h, l);
          // Blending must only read the source, so it is compared byte for byte with its copy
          // taken before either call.
          ASSERT_EQ(FirstDifference(src, srcBefore), "") << "source written: " << Describe("blend", format, w, h, l);
        }
}

TEST_P(ReferenceTest, NightEffectMatchesPlainRules) {
  std::mt19937 rng(1216);
  for (int format : kFormats)
    for (int w = 0; w <= kMaxWidth; ++w)
      for (int h : kHeights)
        for (const Layout& l : kLayouts) {
          // The night effect works in place on one buffer, so only the dst fields of the layout
          // are used.
          Canvas pixels(BytesPerPixel(format), w, h, l.dstExtra, l.dstNegative, l.dstOffset);
          pixels.Fill(rng);
          Canvas want = pixels;
          ASSERT_EQ(plain::Noche(want.First(), w, h, pixels.Pitch(), format), 0);
          ASSERT_EQ(GetParam().Noche(pixels.First(), w, h, pixels.Pitch(), format), 0)
              << Describe("night", format, w, h, l);
          ASSERT_EQ(FirstDifference(pixels, want), "") << Describe("night", format, w, h, l);
        }
}

// A frame wider than any head, body and tail, so every body loop runs many times per row.
TEST_P(ReferenceTest, WideRowsMatchPlainRules) {
  // Widths of 253 and 641 are odd, leaving an unpaired last 16-bit pixel, while 256 is a power of
  // two.
  std::mt19937 rng(7);
  for (int format : kFormats)
    for (int w : {253, 256, 300, 641}) {
      const int bpp = BytesPerPixel(format);
      Canvas dst(bpp, w, 3, 5, false, 1), src(bpp, w, 3, 0, true, 2);
      dst.Fill(rng);
      src.Fill(rng);
      Canvas want = dst;
      // Return values are not checked here, because the loops above already cover them.
      plain::Alpha(want.First(), src.First(), w, 3, src.Pitch(), dst.Pitch(), format);
      GetParam().Alpha(dst.First(), src.First(), w, 3, src.Pitch(), dst.Pitch(), format);
      EXPECT_EQ(FirstDifference(dst, want), "") << "blend format " << format << " width " << w;
      // The night effect then runs on the blended destination, so both routines are compared on
      // the same wide rows.
      want = dst;
      plain::Noche(want.First(), w, 3, dst.Pitch(), format);
      GetParam().Noche(dst.First(), w, 3, dst.Pitch(), format);
      EXPECT_EQ(FirstDifference(dst, want), "") << "night format " << format << " width " << w;
    }
}

// Source rows in long runs of transparent pixels, of pixels without a zero byte, and of mixed
// pixels, so whole vectors of each kind occur.
TEST_P(ReferenceTest, BlendOfUniformRunsMatchesPlainRules) {
  std::mt19937 rng(11);
  for (int format : kFormats)
    for (int run : {5, 37, 100}) {
      const int bpp = BytesPerPixel(format), w = 300, h = 2;
      Canvas dst(bpp, w, h, 3, false, 5), src(bpp, w, h, 0, false, 9);
      dst.Fill(rng);
      src.Fill(rng);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Each run of `run` pixels has one of three kinds, and adding `y` shifts the order on
          // each row. With run 5 and y 0, pixels 0–4 become all zero bytes, pixels 5–9 become all
          // odd bytes, and pixels 10–14 keep their random fill.
          const int kind = (x / run + y) % 3;
          std::uint8_t* p = src.First() + y * src.Pitch() + x * bpp;
          // The `kind < 2` test leaves kind-2 pixels untouched. `rng() | 1` makes each byte of
          // kind 1 nonzero.
          for (int b = 0; b < bpp && kind < 2; ++b) p[b] = kind == 0 ? 0 : std::uint8_t(rng() | 1);
        }
      Canvas want = dst;
      plain::Alpha(want.First(), src.First(), w, h, src.Pitch(), dst.Pitch(), format);
      GetParam().Alpha(dst.First(), src.First(), w, h, src.Pitch(), dst.Pitch(), format);
      EXPECT_EQ(FirstDifference(dst, want), "") << "format " << format << " runs of " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ReferenceTest, testing::ValuesIn(AllPaths()), PathName);

}  // namespace
}  // namespace mirlox_test
