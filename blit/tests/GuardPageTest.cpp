// No byte outside the rectangles is read: each rectangle is put flush against an inaccessible
// page, first before its first byte and then after its last, so any over-read of a SIMD load
// at a row end (or before a row start) stops the test with a fault.
#include "BlitTestSupport.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

namespace mirlox_test {
namespace {

// Readable, writable pages with an inaccessible page on each side.
class FencedPages {
 public:
  explicit FencedPages(std::size_t bytes) {
    page_ = std::size_t(sysconf(_SC_PAGESIZE));
    usable_ = (bytes + page_ - 1) / page_ * page_;
    void* p = mmap(nullptr, usable_ + 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    base_ = static_cast<std::uint8_t*>(p);
    mprotect(base_, page_, PROT_NONE);
    mprotect(base_ + page_ + usable_, page_, PROT_NONE);
  }
  ~FencedPages() {
    if (base_) munmap(base_, usable_ + 2 * page_);
  }
  FencedPages(const FencedPages&) = delete;
  FencedPages& operator=(const FencedPages&) = delete;

  bool ok() const { return base_ != nullptr; }
  std::uint8_t* begin() { return base_ + page_; }
  std::uint8_t* end() { return base_ + page_ + usable_; }

 private:
  std::uint8_t* base_ = nullptr;
  std::size_t page_ = 0, usable_ = 0;
};

class GuardPageTest : public testing::TestWithParam<BlitPath> {
 protected:
  void SetUp() override {
    if (!GetParam().available) GTEST_SKIP() << GetParam().name << " is not supported by this processor";
  }
};

// Rows of `rowBytes` bytes, tightly packed, `rows` of them; `atEnd` puts the last byte just
// before the fence, otherwise the first byte just after it. Returns the first row's start.
std::uint8_t* Place(FencedPages& pages, int rowBytes, int rows, bool negative, bool atEnd) {
  const std::size_t span = std::size_t(rowBytes) * rows;
  std::uint8_t* low = atEnd ? pages.end() - span : pages.begin();
  for (std::size_t i = 0; i < span; ++i) low[i] = std::uint8_t(i * 7 + 1);
  return negative ? low + std::size_t(rowBytes) * (rows - 1) : low;
}

TEST_P(GuardPageTest, RowsAreReadAndWrittenOnlyInsideTheRectangles) {
  const int rows = 2;
  FencedPages dstPages(4 * 70 * rows), srcPages(4 * 70 * rows);
  ASSERT_TRUE(dstPages.ok() && srcPages.ok());
  for (int format : kFormats)
    for (int w = 1; w <= 70; ++w)
      for (bool atEnd : {false, true})
        for (bool negative : {false, true}) {
          const int rowBytes = w * BytesPerPixel(format);
          const int pitch = negative ? -rowBytes : rowBytes;
          std::uint8_t* dst = Place(dstPages, rowBytes, rows, negative, atEnd);
          std::uint8_t* src = Place(srcPages, rowBytes, rows, !negative, !atEnd);
          ASSERT_EQ(GetParam().Alpha(dst, src, w, rows, -pitch, pitch, format), 0);
          ASSERT_EQ(GetParam().Noche(dst, w, rows, pitch, format), 0);
        }
}

INSTANTIATE_TEST_SUITE_P(Paths, GuardPageTest, testing::ValuesIn(AllPaths()), PathName);

}  // namespace
}  // namespace mirlox_test
