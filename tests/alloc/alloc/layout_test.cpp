// Layout validity, the error texts of the allocation errors, and the
// allocation behind boxed values.
#include "alloc/src/alloc/alloc_error.h"
#include "alloc/src/alloc/global.h"
#include "alloc/src/alloc/layout.h"
#include "alloc/src/fmt.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

using velk::usize;
using velk::alloc::alloc::Layout;

// Checks layouts against a table of size and alignment pairs, then stride rounding, the error
// texts and the raw allocation calls. HALF, 2^63, is the bound the table turns on: with a
// power-of-two alignment, a size is valid up to HALF minus that alignment. The last test covers
// the unchecked constructor through a separate program, whose runs are expected to panic.
constexpr usize HALF = usize{1} << 63;

struct LayoutCase {
  usize size, align;
  bool valid;
};

// Rows come in pairs on either side of the limit. For alignment 8, 2^63 - 8 passes, while 2^63 - 7
// would round up to 2^63 and fails. For alignment 2^63 the limit is 0, so size 0 passes and size 1
// fails.
const LayoutCase LAYOUT_CASES[] = {
    {0, 1, true},
    {HALF - 1, 1, true}, // 2^63 - 1: the largest size of all
    {HALF, 1, false},
    {HALF - 8, 8, true}, // 2^63 - align
    {HALF - 7, 8, false},
    {HALF - 4096, 4096, true},
    {HALF - 4095, 4096, false},
    {~usize{0}, 1, false},
    {16, 0, false}, // not a power of two
    {16, 3, false},
    {16, 24, false},
    {0, HALF, true}, // the largest alignment, with nothing to hold
    {1, HALF, false},
};

TEST(Layout, FromSizeAlignAcceptsExactlyTheValidPairs) {
  for (const LayoutCase &c : LAYOUT_CASES) {
    // Names the failing pair, since all rows share the assertions below.
    SCOPED_TRACE(testing::Message() << c.size << "/" << c.align);
    // The predicate and the checked constructor have to agree on every row.
    EXPECT_EQ(Layout::is_size_align_valid(c.size, c.align), c.valid);
    auto r = Layout::from_size_align(c.size, c.align);
    // ASSERT ends the test on a mismatch, so `value_ref` below is not reached on an error.
    ASSERT_EQ(r.is_ok(), c.valid);
    if (c.valid) {
      EXPECT_EQ(r.value_ref().size(), c.size);
      EXPECT_EQ(r.value_ref().align(), c.align);
    }
  }
}

TEST(Layout, StrideRoundsUpToTheAlignment) {
  EXPECT_EQ((Layout::from_size_align_unchecked(3, 2).stride()), 4u);
  EXPECT_EQ((Layout::from_size_align_unchecked(24, 8).stride()), 24u);
  EXPECT_EQ((Layout::from_size_align_unchecked(0, 16).stride()), 0u);
  // The largest size for alignment 8 is already a multiple of 8, so rounding must leave it alone
  // and not carry it to 2^63.
  EXPECT_EQ((Layout::from_size_align_unchecked(HALF - 8, 8).stride()),
            HALF - 8);
  EXPECT_EQ(Layout::of<uint64_t>(),
            (Layout::from_size_align_unchecked(8, alignof(uint64_t))));
}

// Copies by length, so a NUL inside the text would not cut the comparison short.
std::string shown(const velk::String &s) {
  return std::string(s.as_str().as_ptr(), s.len());
}

TEST(AllocErrors, DisplayAndDebugTexts) {
  using velk::alloc::alloc::AllocError;
  using velk::alloc::alloc::LayoutError;
  using velk::alloc::alloc::TryReserveError;
  // An alignment of 3 is not a power of two, which makes this pair fail and yields the error to
  // print.
  LayoutError layout_error = Layout::from_size_align(8, 3).unwrap_err();
  EXPECT_EQ(shown(velk::format<"{}">(layout_error)),
            "invalid parameters to Layout::from_size_align");
  EXPECT_EQ(shown(velk::format<"{:?}">(layout_error)), "LayoutError");
  EXPECT_EQ(shown(velk::format<"{}">(AllocError{})),
            "memory allocation failed");
  EXPECT_EQ(shown(velk::format<"{}">(TryReserveError::capacity_overflow())),
            "memory allocation failed because the computed capacity exceeded "
            "the collection's maximum");
  EXPECT_EQ(shown(velk::format<"{}">(TryReserveError::alloc_error(
                Layout::from_size_align_unchecked(64, 8)))),
            "memory allocation failed because the memory allocator returned an "
            "error");
}

TEST(ExchangeMalloc, ZeroSizeIsTheAlignmentAndOthersAllocate) {
  for (usize align : {1, 8, 16, 64, 4096}) {
    SCOPED_TRACE(align);
    // A zero size yields the alignment itself as the address, such as 64 for alignment 64. It is
    // non-null and aligned but has no block behind it, so it is not passed to dealloc.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(
                  velk::alloc::alloc::exchange_malloc(0, align)),
              align);
    velk::u8 *p = velk::alloc::alloc::exchange_malloc(24, align);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
    for (int i = 0; i < 24; ++i)
      p[i] = static_cast<velk::u8>(i); // writable
    // The layout repeats the size and alignment the block was requested with.
    velk::alloc::alloc::dealloc(p,
                                Layout::from_size_align_unchecked(24, align));
  }
}

} // namespace

#include "tests/support/panic_report.h"

namespace {

// Each name is the argument given to child/layout_unchecked.cpp, which picks the bad pair from it:
// alignment 12, alignment 0, or size 2^63 - 7 with alignment 8. A name changed here must change
// there too.
constexpr velk_test::PanicCase UNCHECKED_INVALID[] = {
    {"align_not_power_of_two",
     "unsafe precondition violated: `Layout::from_size_align_unchecked` of "
     "an invalid size and alignment"},
    {"align_zero", "unsafe precondition violated: "
                   "`Layout::from_size_align_unchecked` of an invalid size "
                   "and alignment"},
    {"size_too_large", "unsafe precondition violated: "
                       "`Layout::from_size_align_unchecked` of an invalid "
                       "size and alignment"},
};

TEST(Layout, UncheckedConstructorChecksInTheCheckedTier) {
  velk_test::expect_each_run_panics("alloc_alloc_layout_unchecked",
                                    UNCHECKED_INVALID);
}

} // namespace
