// The edge cases of both routines, through every way in. Rows are long enough that the SIMD
// bodies, not only the scalar heads and tails, meet each case.
#include "BlitTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace mirlox_test {
namespace {

// Each test runs once per BlitPath. SetUp skips a path whose instruction set this processor lacks,
// so no test executes instructions it cannot run.
class EdgeCaseTest : public testing::TestWithParam<BlitPath> {
 protected:
  void SetUp() override {
    if (!GetParam().available) GTEST_SKIP() << GetParam().name << " is not supported by this processor";
  }
  const BlitPath& path() const { return GetParam(); }
};

// Packs pixels low byte first, `bpp` bytes each. For example, 0xF800 with bpp 2 gives {0x00,
// 0xF8}. Pixel below reads pixel `i` back the same way, so expected values can be written as whole
// numbers.
std::vector<std::uint8_t> Bytes(const std::vector<std::uint32_t>& pixels, int bpp) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t v : pixels)
    for (int b = 0; b < bpp; ++b) out.push_back(std::uint8_t(v >> (8 * b)));
  return out;
}

std::uint32_t Pixel(const std::vector<std::uint8_t>& bytes, int bpp, int i) {
  std::uint32_t v = 0;
  for (int b = 0; b < bpp; ++b) v |= std::uint32_t(bytes[i * bpp + b]) << (8 * b);
  return v;
}

TEST_P(EdgeCaseTest, UnsupportedFormatTouchesNothing) {
  std::mt19937 rng(2);
  // The plain per-pixel rules give these formats no pixel size. Width 0 is among the widths, yet
  // -1 is still expected, so the format check must come before the empty-rectangle check.
  for (std::int32_t format : {2, 5, -1, 100, INT_MIN, INT_MAX})
    for (int w : {0, 1, 8, 67}) {
      Canvas dst(4, w, 3, 4, false, 1), src(4, w, 3, 0, true, 2);
      dst.Fill(rng);
      src.Fill(rng);
      const Canvas dstBefore = dst, srcBefore = src;
      // The argument order is destination, source, width, height, source pitch, destination pitch,
      // format. Neither buffer may change when the call fails.
      EXPECT_EQ(path().Alpha(dst.First(), src.First(), w, 3, src.Pitch(), dst.Pitch(), format), -1) << format;
      EXPECT_EQ(path().Noche(dst.First(), w, 3, dst.Pitch(), format), -1) << format;
      EXPECT_EQ(FirstDifference(dst, dstBefore), "") << "format " << format << " width " << w;
      EXPECT_EQ(FirstDifference(src, srcBefore), "") << "format " << format << " width " << w;
    }
}

TEST_P(EdgeCaseTest, EmptyRectangleReturnsZeroAndTouchesNothing) {
  // A zero or negative width or height, including INT_MIN, counts as an empty rectangle. It
  // returns 0 for every supported format rather than -1.
  const std::pair<std::int32_t, std::int32_t> sizes[] = {{0, 3}, {3, 0}, {-1, 3}, {3, -1}, {0, 0}, {INT_MIN, 5}, {5, INT_MIN}};
  std::mt19937 rng(3);
  for (int format : kFormats)
    for (auto [w, h] : sizes) {
      Canvas dst(4, 5, 5, 0, false, 0), src(4, 5, 5, 0, false, 0);
      dst.Fill(rng);
      src.Fill(rng);
      const Canvas before = dst;
      EXPECT_EQ(path().Alpha(dst.First(), src.First(), w, h, 20, 20, format), 0);
      EXPECT_EQ(path().Noche(dst.First(), w, h, 20, format), 0);
      EXPECT_EQ(FirstDifference(dst, before), "") << "format " << format << " " << w << "x" << h;
      // Nothing is read either: no rows at all will do.
      EXPECT_EQ(path().Alpha(nullptr, nullptr, w, h, 20, 20, format), 0);
      EXPECT_EQ(path().Noche(nullptr, w, h, 20, format), 0);
    }
}

// A transparent pixel beside an opaque one in the same pair loses the low bit of each channel
// (and bit 15 in 5-5-5); a wholly transparent pair stays exactly as it was.
TEST_P(EdgeCaseTest, Blend16HalfTransparentPairAndTransparentPair) {
  struct Case {
    int format;
    std::uint32_t opaque, half, kept;  // source of the right pixel, its halving mask, bits kept on the left
  };
  // The kept mask is the halving mask shifted left one. A transparent pixel takes the destination
  // as its source, so it becomes 2*((d>>1)&half), which is d & kept. For 565 that is d & 0xF7DE;
  // for 5-5-5 it is d & 0x7BDE, which also drops bit 15.
  const Case cases[] = {{Fmt565, 0xF800, 0x7BEF, 0xF7DE}, {Fmt555, 0x7C00, 0x3DEF, 0x7BDE}};
  std::mt19937 rng(4);
  for (const Case& c : cases)
    for (int w : {2, 16, 40, 66}) {
      std::vector<std::uint32_t> srcPx, dstPx;
      for (int i = 0; i < w; ++i) {
        srcPx.push_back(i % 4 == 1 ? c.opaque : 0);  // pairs alternate (0, opaque) and (0, 0)
        dstPx.push_back(rng() & 0xFFFF);
      }
      auto dst = Bytes(dstPx, 2);
      const auto src = Bytes(srcPx, 2);
      // Height is 1, so the pitches are never used and 0 is acceptable.
      ASSERT_EQ(path().Alpha(dst.data(), src.data(), w, 1, 0, 0, c.format), 0);
      for (int i = 0; i < w; ++i) {
        const std::uint32_t d = dstPx[i];
        // Pixel 0 of each group of four is the transparent half of a mixed pair, pixel 1 is the
        // average, and pixels 2 and 3 form an all-zero pair that stays as it was.
        const std::uint32_t want = i % 4 == 0   ? d & c.kept
                                   : i % 4 == 1 ? ((d >> 1) & c.half) + ((c.opaque >> 1) & c.half)
                                                : d;
        EXPECT_EQ(Pixel(dst, 2, i), want) << "format " << c.format << " width " << w << " pixel " << i;
      }
    }
}

TEST_P(EdgeCaseTest, Blend16OddWidthTransparentLastPixelStays) {
  std::mt19937 rng(5);
  for (int format : {Fmt555, Fmt565})
    for (int w : {1, 3, 17, 33, 65}) {
      std::vector<std::uint32_t> srcPx(w), dstPx(w);
      for (int i = 0; i < w; ++i) {
        // Setting bit 0 keeps every other source pixel nonzero, so no earlier pair is wholly
        // transparent. Only the unpaired last pixel tests the zero rule.
        srcPx[i] = (rng() & 0xFFFF) | 1;
        dstPx[i] = rng() & 0xFFFF;
      }
      srcPx[w - 1] = 0;
      dstPx[w - 1] = 0xFFFF;  // any halving would show
      auto dst = Bytes(dstPx, 2);
      const auto src = Bytes(srcPx, 2);
      ASSERT_EQ(path().Alpha(dst.data(), src.data(), w, 1, 0, 0, format), 0);
      EXPECT_EQ(Pixel(dst, 2, w - 1), 0xFFFFu) << "format " << format << " width " << w;
    }
}

TEST_P(EdgeCaseTest, Blend32IgnoresFourthSourceByteAndClearsItInResult) {
  const int w = 13;
  std::vector<std::uint32_t> srcPx, dstPx;
  for (int i = 0; i < w; ++i) {
    // Odd pixels have zero colour bytes under a 0xFF fourth byte and must be skipped. Even pixels
    // add (2>>1)=1 to the halved destination, whose 0x7F7F7F mask clears the fourth byte. For
    // example, 0xFF804020 becomes 0x00402010 + 1 = 0x00402011.
    srcPx.push_back(i % 2 ? 0xFF000000 : 0xFF000002);
    dstPx.push_back(0xFF804020 + i);
  }
  auto dst = Bytes(dstPx, 4);
  const auto src = Bytes(srcPx, 4);
  ASSERT_EQ(path().Alpha(dst.data(), src.data(), w, 1, 0, 0, Fmt32), 0);
  for (int i = 0; i < w; ++i) {
    const std::uint32_t want = i % 2 ? dstPx[i] : ((dstPx[i] >> 1) & 0x7F7F7F) + 1;
    EXPECT_EQ(Pixel(dst, 4, i), want) << "pixel " << i;
  }
}

TEST_P(EdgeCaseTest, Blend24PaddedRowsKeepTheGapsAndStartOnePitchApart) {
  // The pitch is 3*21+7 = 70, so each row of 63 pixel bytes is followed by a 7-byte gap that must
  // keep its 0xAA.
  const int w = 21, h = 4, pitch = 3 * w + 7;
  for (bool upward : {false, true}) {
    std::vector<std::uint8_t> dst(pitch * h, 0xAA), src(pitch * h, 0x00);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < 3 * w; ++x) {
        dst[y * pitch + x] = std::uint8_t(0x10 * y + x);
        // Every source byte is 0xFE, so each destination byte becomes (b>>1)+0x7F. For example,
        // 0x10 becomes 0x87.
        src[y * pitch + x] = 0xFE;
      }
    const std::vector<std::uint8_t> before = dst;
    // Upward runs start at the last row and walk back with a negative pitch, covering the same
    // bytes in reverse row order.
    std::uint8_t* first = upward ? dst.data() + (h - 1) * pitch : dst.data();
    const std::uint8_t* srcFirst = upward ? src.data() + (h - 1) * pitch : src.data();
    const int step = upward ? -pitch : pitch;
    ASSERT_EQ(path().Alpha(first, srcFirst, w, h, step, step, Fmt24), 0);
    for (int i = 0; i < pitch * h; ++i) {
      const bool gap = i % pitch >= 3 * w;
      const std::uint8_t want = gap ? before[i] : std::uint8_t((before[i] >> 1) + 0x7F);
      ASSERT_EQ(dst[i], want) << "byte " << i << (gap ? " in a gap" : "") << (upward ? " upward" : "");
    }
  }
}

// Widths 1 to 7 are shorter than a vector, and the pitch 2*w packs rows tightly. For example,
// 0xFFFF gives (0x7FFF & 0x3DEF) + 0x2800 = 0x65EF.
TEST_P(EdgeCaseTest, Night555DarkensEveryPixelOnceForWidths1To7) {
  std::mt19937 rng(6);
  for (int w = 1; w <= 7; ++w) {
    const int h = 3;
    std::vector<std::uint32_t> px(w * h);
    for (auto& p : px) p = rng() & 0xFFFF;
    auto bytes = Bytes(px, 2);
    ASSERT_EQ(path().Noche(bytes.data(), w, h, 2 * w, Fmt555), 0);
    for (int i = 0; i < w * h; ++i)
      EXPECT_EQ(Pixel(bytes, 2, i), ((px[i] >> 1) & 0x3DEF) + 0x2800) << "width " << w << " pixel " << i;
  }
}

// Inside whole groups of four, the +1 needs the pixel to be positive as a signed 16-bit value, and
// zero is not. After the last group the +1 is always added. Width 37 therefore gives 36 zeros then
// one 1, and width 70 gives 68 zeros then two 1s.
TEST_P(EdgeCaseTest, Night565ZeroGetsOneOnlyAfterTheLastGroupOfFour) {
  for (int w : {5, 37, 70}) {
    std::vector<std::uint8_t> bytes(2 * w, 0);
    ASSERT_EQ(path().Noche(bytes.data(), w, 1, 0, Fmt565), 0);
    for (int i = 0; i < w; ++i)
      EXPECT_EQ(Pixel(bytes, 2, i), i < w - w % 4 ? 0u : 1u) << "width " << w << " pixel " << i;
  }
}

TEST_P(EdgeCaseTest, Night565SignBitBlocksTheOneInsideGroups) {
  const int w = 39;  // 36 in groups, 3 after
  std::vector<std::uint8_t> bytes = Bytes(std::vector<std::uint32_t>(w, 0x8000), 2);
  ASSERT_EQ(path().Noche(bytes.data(), w, 1, 0, Fmt565), 0);
  // 0x8000 is negative as a signed 16-bit value, so grouped pixels get (0x8000>>1)&0x7BEF = 0x4000
  // with no +1. The three tail pixels get 0x4001.
  for (int i = 0; i < w; ++i) EXPECT_EQ(Pixel(bytes, 2, i), i < 36 ? 0x4000u : 0x4001u) << "pixel " << i;
}

TEST_P(EdgeCaseTest, Night32SaturatedPixelAndItsNeighbours) {
  const int w = 19;
  std::vector<std::uint32_t> px;
  for (int i = 0; i < w; ++i) px.push_back(i % 2 ? 0x00000000 : 0xFFFFFFFF);
  auto bytes = Bytes(px, 4);
  ASSERT_EQ(path().Noche(bytes.data(), w, 1, 0, Fmt32), 0);
  // 0xFFFFFFFF becomes 0x7F7F7F7F + 0x00200000 = 0x7F9F7F7F, and 0 becomes 0x00200000. Alternating
  // the two shows that no pixel's sum spills into a neighbour.
  for (int i = 0; i < w; ++i) EXPECT_EQ(Pixel(bytes, 4, i), i % 2 ? 0x00200000u : 0x7F9F7F7Fu) << "pixel " << i;
}

TEST_P(EdgeCaseTest, Night24HalvesAndAddsToByteTwo) {
  const int w = 35;
  std::vector<std::uint8_t> bytes;
  // Only byte two gains 0x20 after halving: 0xFF, 0x80, 0x00 become 0x7F, 0x40, 0x20.
  for (int i = 0; i < w; ++i) bytes.insert(bytes.end(), {0xFF, 0x80, 0x00});
  ASSERT_EQ(path().Noche(bytes.data(), w, 1, 0, Fmt24), 0);
  for (int i = 0; i < w; ++i) {
    EXPECT_EQ(bytes[3 * i], 0x7F) << "pixel " << i;
    EXPECT_EQ(bytes[3 * i + 1], 0x40) << "pixel " << i;
    EXPECT_EQ(bytes[3 * i + 2], 0x20) << "pixel " << i;
  }
}

// Creates one instance per entry of AllPaths, named by PathName.
INSTANTIATE_TEST_SUITE_P(Paths, EdgeCaseTest, testing::ValuesIn(AllPaths()), PathName);

}  // namespace
}  // namespace mirlox_test
