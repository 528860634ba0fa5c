// The growth policy of the buffer core: amortised and exact growth, the
// capacity-overflow boundary, refused allocations and shrinking.
#include "alloc/src/raw_vec/raw_vec.h"
#include "tests/support/child_process.h"

#include <csignal>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Huge but valid requests must come back as null, not as a sanitizer report.
extern "C" const char *__asan_default_options() {
  // The AddressSanitizer runtime looks this function up by its C name at startup. It covers this
  // process only, so tests that run a child pass the same option through the environment.
  return "allocator_may_return_null=1";
}

namespace {

using velk::usize;
using velk::alloc::alloc::Layout;
using velk::alloc::alloc::TryReserveError;
using velk::alloc::alloc::TryReserveErrorKind;
using velk::alloc::raw_vec::layout_array;
using velk::alloc::raw_vec::RawVecInner;

// A layout the test knows to be valid.
constexpr Layout L(velk::usize size, velk::usize align) {
  // Nothing is validated here, so callers must pass a power-of-two alignment and a size that,
  // rounded up to it, stays within 2^63 - 1. L(HALF - 4096, 4096) sits exactly on that limit.
  return Layout::from_size_align_unchecked(size, align);
}

// 2^63, one past the largest signed 64-bit value. Boundary cases are written relative to it and
// need a 64-bit usize.
constexpr usize HALF = usize{1} << 63;
constexpr usize WORD_MAX = ~usize{0};

// Owns a RawVecInner for one element layout and frees it at the end.
class Buffer {
public:
  explicit Buffer(Layout elem)
      : elem(elem), inner(RawVecInner::new_in(elem.align())) {}
  Buffer(Layout elem, usize capacity)
      : elem(elem), inner(RawVecInner::with_capacity(capacity, false, elem)) {}
  // The element layout is handed over again on each call, so it must be the one the block was
  // allocated with.
  ~Buffer() { inner.deallocate(elem); }

  Layout elem;
  RawVecInner inner;
};

struct GrowthCase {
  Layout elem;
  std::vector<usize> capacities; // after each grow_one from empty
};

// The first growth gives 8 elements for size 1, 4 for sizes up to 1024 and 1 above that; later
// growths double. Sizes 1024 and 1025 pin the boundary: they start at 4 and 1.
const GrowthCase GROWTH_CASES[] = {
    {L(1, 1), {8, 16, 32, 64}}, {L(2, 2), {4, 8, 16}},
    {L(24, 8), {4, 8, 16, 32}}, {L(1024, 8), {4, 8}},
    {L(1025, 1), {1, 2, 4, 8}}, {L(2048, 8), {1, 2, 4, 8}},
    {L(3, 2), {4, 8, 16}}, // stride 4
};

TEST(RawVecInner, GrowOneDoublesFromTheMinimumForTheElementSize) {
  for (const GrowthCase &c : GROWTH_CASES) {
    SCOPED_TRACE(testing::Message() << c.elem.size() << "/" << c.elem.align());
    Buffer b(c.elem);
    // The element size is an argument because the answer depends on it: size 0 reports WORD_MAX
    // even when no block exists.
    EXPECT_EQ(b.inner.capacity(c.elem.size()), 0u);
    for (usize expected : c.capacities) {
      b.inner.grow_one(c.elem);
      EXPECT_EQ(b.inner.capacity(c.elem.size()), expected);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(b.inner.as_ptr()) % c.elem.align(),
                0u);
    }
  }
}

struct ReserveCase {
  usize initial_capacity, len, additional;
  usize amortized, exact; // capacity after reserve and after reserve_exact
};

// Growth happens only when additional exceeds capacity - len. With capacity 10, len 3 and 8 more,
// 8 > 7, so 11 are required: reserve takes max(2 * 10, 11) = 20, reserve_exact takes 11.
const ReserveCase RESERVE_CASES[] = {
    {10, 10, 100, 110, 110}, // required beats doubling
    {10, 10, 5, 20, 15},     // doubling beats required
    {10, 3, 7, 10, 10},      // already room: unchanged
    {10, 3, 8, 20, 11},
    {0, 0, 1, 4, 1}, // the minimum applies only to amortised growth
    {0, 0, 0, 0, 0}, // nothing needed, nothing allocated
    {4, 4, 1, 8, 5},
};

TEST(RawVecInner, ReserveAmortisedAndExact) {
  const Layout elem = L(4, 4);
  for (const ReserveCase &c : RESERVE_CASES) {
    SCOPED_TRACE(testing::Message() << "cap " << c.initial_capacity << " len "
                                    << c.len << " +" << c.additional);
    // Each method gets its own buffer, since the first call would already have made the room the
    // second is meant to ask for.
    Buffer amortized(elem, c.initial_capacity);
    amortized.inner.reserve(c.len, c.additional, elem);
    EXPECT_EQ(amortized.inner.capacity(elem.size()), c.amortized);
    Buffer exact(elem, c.initial_capacity);
    exact.inner.reserve_exact(c.len, c.additional, elem);
    EXPECT_EQ(exact.inner.capacity(elem.size()), c.exact);
  }
}

TEST(RawVecInner, GrowthKeepsTheContents) {
  const Layout elem = L(3, 1);
  Buffer b(elem);
  usize filled = 0;
  for (int round = 0; round < 6; ++round) {
    // The total required is 2 * filled + 5, which always beats doubling, so every round must grow:
    // the capacity goes 5, 15, 35, 75, 155, 315.
    b.inner.reserve(filled, filled + 5, elem);
    usize cap = b.inner.capacity(elem.size());
    // Only the new bytes are written. Those from earlier rounds are left alone, so the final loop
    // finds them intact only if each growth carried them over.
    for (usize i = filled * 3; i < cap * 3; ++i)
      b.inner.as_ptr()[i] = static_cast<velk::u8>(i * 31);
    filled = cap;
  }
  for (usize i = 0; i < filled * 3; ++i)
    ASSERT_EQ(b.inner.as_ptr()[i], static_cast<velk::u8>(i * 31)) << i;
}

struct LayoutArrayCase {
  usize capacity;
  Layout elem;
  bool overflow;
  // Compared only when overflow is false.
  usize bytes;
};

// The limit on the byte size is 2^63 minus the alignment. Testing the product alone is not enough:
// HALF / 2 elements of 8 bytes make 2^65, which wraps to 0 and would look small, so the
// multiplication itself has to be checked.
const LayoutArrayCase LAYOUT_ARRAY_CASES[] = {
    {0, L(8, 8), false, 0},
    {5, L(3, 2), false, 20},                    // stride is rounded up
    {HALF - 1, L(1, 1), false, HALF - 1},       // exactly the maximum
    {HALF, L(1, 1), true, 0},                   // one past it
    {(HALF - 8) / 8, L(8, 8), false, HALF - 8}, // max for alignment 8
    {HALF / 8, L(8, 8), true, 0},
    {HALF / 2, L(8, 8), true, 0}, // the product wraps
    {WORD_MAX, L(2, 2), true, 0},
    {1, L(HALF - 4096, 4096), false, HALF - 4096},
    {2, L(HALF - 4096, 4096), true, 0},
};

TEST(RawVec, LayoutArrayRejectsSizesPastTheSignedWord) {
  for (const LayoutArrayCase &c : LAYOUT_ARRAY_CASES) {
    SCOPED_TRACE(testing::Message() << c.capacity << " x " << c.elem.size()
                                    << "/" << c.elem.align());
    auto r = layout_array(c.capacity, c.elem);
    // This must be an ASSERT: the branches below read the error or the value according to the
    // expected outcome, and only one of them exists.
    ASSERT_EQ(r.is_err(), c.overflow);
    if (c.overflow) {
      EXPECT_EQ(r.error_ref().kind, TryReserveErrorKind::CapacityOverflow);
    } else {
      EXPECT_EQ(r.value_ref().size(), c.bytes);
      EXPECT_EQ(r.value_ref().align(), c.elem.align());
    }
  }
}

struct TryReserveCase {
  usize len, additional;
  Layout elem;
  TryReserveErrorKind kind;
};

// Both kinds of overflow appear: HALF bytes is just past the limit, while HALF / 4 elements of 8
// bytes make 2^64 and wrap to 0. The two AllocError rows each come to 2^62 bytes, well inside the
// limit.
const TryReserveCase TRY_RESERVE_FAILURES[] = {
    {0, HALF, L(1, 1), TryReserveErrorKind::CapacityOverflow},
    {0, HALF / 4, L(8, 8), TryReserveErrorKind::CapacityOverflow},
    {0, WORD_MAX, L(1, 1), TryReserveErrorKind::CapacityOverflow},
    // Zero-size elements have unbounded capacity: only a length beyond it
    // needs growth, and that is an overflow.
    {WORD_MAX, 1, L(0, 1), TryReserveErrorKind::CapacityOverflow},
    // Valid layouts that no machine can back.
    {0, HALF / 2, L(1, 1), TryReserveErrorKind::AllocError},
    {0, HALF / 16, L(8, 8), TryReserveErrorKind::AllocError},
};

TEST(RawVecInner, TryReserveReportsAndLeavesTheBufferAlone) {
  for (const TryReserveCase &c : TRY_RESERVE_FAILURES) {
    SCOPED_TRACE(testing::Message() << "+" << c.additional << " of "
                                    << c.elem.size() << "/" << c.elem.align());
    for (bool exact : {false, true}) {
      Buffer b(c.elem);
      auto r = exact ? b.inner.try_reserve_exact(c.len, c.additional, c.elem)
                     : b.inner.try_reserve(c.len, c.additional, c.elem);
      ASSERT_TRUE(r.is_err());
      EXPECT_EQ(r.error_ref().kind, c.kind);
      if (c.kind == TryReserveErrorKind::AllocError) {
        // The request far exceeds the minimum capacity and any doubling.
        EXPECT_EQ(r.error_ref().layout,
                  layout_array(c.additional, c.elem).value_ref());
      }
      // A failed request must not change the capacity, which is 0 for a new buffer, or WORD_MAX
      // when elements have no size.
      EXPECT_EQ(b.inner.capacity(c.elem.size()),
                c.elem.size() == 0 ? WORD_MAX : 0u);
    }
  }
}

TEST(RawVecInner, RefusedGrowthKeepsTheOldBlock) {
  const Layout elem = L(1, 1);
  Buffer b(elem, 16);
  velk::u8 *before = b.inner.as_ptr();
  std::memset(before, 0x5A, 16);
  // The request needs 16 + 2^62 bytes, more than the doubled capacity of 32, so the refused layout
  // has exactly that size.
  auto r = b.inner.try_reserve(16, HALF / 2, elem);
  ASSERT_TRUE(r.is_err());
  EXPECT_EQ(r.error_ref(),
            TryReserveError::alloc_error(
                Layout::from_size_align_unchecked(HALF / 2 + 16, 1)));
  // The old block still belongs to the buffer after the refusal, which is why it can be read below
  // and is freed by the destructor.
  EXPECT_EQ(b.inner.as_ptr(), before);
  EXPECT_EQ(b.inner.capacity(1), 16u);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(before[i], 0x5A);
}

TEST(RawVecInner, ZeroSizeElementsNeverAllocate) {
  const Layout elem = L(0, 8);
  auto r = RawVecInner::try_allocate_in(1000, false, elem);
  ASSERT_TRUE(r.is_ok());
  RawVecInner inner = r.value_ref();
  // With no block to point at, the pointer holds the alignment as its address: non-null and
  // aligned, but not to be dereferenced.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(inner.as_ptr()), 8u);
  EXPECT_EQ(inner.capacity(0), WORD_MAX);
  EXPECT_TRUE(inner.current_memory(elem).is_none());
  inner.reserve(500, 500, elem); // room already: nothing happens
  EXPECT_EQ(reinterpret_cast<uintptr_t>(inner.as_ptr()), 8u);
  // This handle is not wrapped in Buffer, so it is released by hand; there is no block, and the
  // call must cope with that.
  inner.deallocate(elem);
}

TEST(RawVecInner, AllocateInZeroesOnRequest) {
  const Layout elem = L(8, 8);
  Buffer b(elem);
  auto r = RawVecInner::try_allocate_in(64, true, elem);
  ASSERT_TRUE(r.is_ok());
  // Overwriting the handle loses nothing, because b was built empty and owns no block yet. From
  // here its destructor frees the new one.
  b.inner = r.value_ref();
  EXPECT_EQ(b.inner.capacity(8), 64u);
  for (usize i = 0; i < 64 * 8; ++i)
    ASSERT_EQ(b.inner.as_ptr()[i], 0) << i;
}

TEST(RawVecInner, EmptyBufferHoldsTheAlignment) {
  for (usize align : {1, 2, 8, 64, 4096}) {
    RawVecInner inner = RawVecInner::new_in(align);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(inner.as_ptr()), align);
    EXPECT_EQ(inner.capacity(1), 0u);
    auto r = RawVecInner::try_allocate_in(
        0, false, Layout::from_size_align_unchecked(16, align));
    // Capacity 0 yields no block, so the result can be dropped without a deallocate.
    ASSERT_TRUE(r.is_ok());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r.value_ref().as_ptr()), align);
  }
}

TEST(RawVecInner, ShrinkReallocatesOrFrees) {
  const Layout elem = L(8, 8);
  Buffer b(elem, 32);
  for (usize i = 0; i < 32 * 8; ++i)
    b.inner.as_ptr()[i] = static_cast<velk::u8>(i);
  // The 256 bytes written above are all distinct, so the first 40 show whether the five kept
  // elements survived in place.
  b.inner.shrink_to_fit(5, elem);
  EXPECT_EQ(b.inner.capacity(8), 5u);
  for (usize i = 0; i < 5 * 8; ++i)
    ASSERT_EQ(b.inner.as_ptr()[i], static_cast<velk::u8>(i)) << i;
  b.inner.shrink_to_fit(5, elem); // already exact
  EXPECT_EQ(b.inner.capacity(8), 5u);
  // Shrinking to 0 frees the block and restores the alignment address, leaving nothing for the
  // destructor to free.
  b.inner.shrink_to_fit(0, elem);
  EXPECT_EQ(b.inner.capacity(8), 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b.inner.as_ptr()), 8u);
  EXPECT_TRUE(b.inner.current_memory(elem).is_none());
}

TEST(TryReserveError, DisplayTexts) {
  EXPECT_EQ(TryReserveError::capacity_overflow().message(),
            velk::Str("memory allocation failed because the computed capacity "
                      "exceeded the collection's maximum"));
  EXPECT_EQ(
      TryReserveError::alloc_error(Layout::from_size_align_unchecked(8, 8))
          .message(),
      velk::Str("memory allocation failed because the memory allocator "
                "returned an error"));
}

// Drops the notes a sanitizer runtime writes when a huge request fails
// ("==PID==WARNING: ..."); they are not the program's output.
std::string without_sanitizer_notes(const std::string &text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    // The newline stays with its line, and a last line without one runs to the end of the text. So
    // "==7==WARNING: x\nallocator called\n" becomes "allocator called\n".
    end = end == std::string::npos ? text.size() : end + 1;
    if (text.compare(at, 2, "==") != 0)
      out.append(text, at, end - at);
    at = end;
  }
  return out;
}

struct OverflowCase {
  const char *request;
  const char *message; // the panic message, or the out-of-memory line
  // Selects the check: the whole of standard error when true, otherwise a substring plus the
  // absence of an allocator call before the panic.
  bool reaches_allocator;
};

const OverflowCase OVERFLOW_CASES[] = {
    {"u64_product_wraps", "capacity overflow", false},
    {"u64_past_max", "capacity overflow", false},
    {"bytes_past_max", "capacity overflow", false},
    {"length_plus_additional", "capacity overflow", false},
    // The largest valid size is not an overflow: the allocator is asked.
    {"bytes_at_max", "memory allocation of 9223372036854775807 bytes failed",
     true},
};

TEST(RawVec, CapacityOverflowPanicsWithoutCallingTheAllocator) {
  for (const OverflowCase &c : OVERFLOW_CASES) {
    SCOPED_TRACE(c.request);
    velk_test::ChildOptions options;
    options.args = {c.request};
    options.env = {"ASAN_OPTIONS=allocator_may_return_null=1"};
    velk_test::ChildResult r =
        velk_test::run_child("alloc_raw_vec_capacity_overflow", options);
    // A request that returned, or a name the child does not know, would make it exit with 3
    // instead.
    EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
    if (c.reaches_allocator) {
      // Full equality also proves that the allocator was called just once. The child starts
      // reporting calls only right before the request, so earlier allocations do not show.
      EXPECT_EQ(without_sanitizer_notes(r.stderr_text),
                std::string("allocator called\n") + c.message + "\n");
    } else {
      EXPECT_THAT(r.stderr_text,
                  testing::HasSubstr(std::string(":\n") + c.message + "\n"));
      // The panic itself allocates (its payload and exception object), after
      // the report; the request never reaches the allocator.
      std::string before_panic =
          r.stderr_text.substr(0, r.stderr_text.find("panicked at"));
      // If "panicked at" is absent, find gives npos and substr keeps the whole text, so the check
      // then covers all the output.
      EXPECT_THAT(before_panic,
                  testing::Not(testing::HasSubstr("allocator called")))
          << r.stderr_text;
    }
  }
}

} // namespace
