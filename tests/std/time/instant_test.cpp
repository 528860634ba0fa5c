// Instant: monotonic readings, saturating and checked differences, and
// arithmetic with durations up to the ends of the range.
#include "std/src/time.h"

#include <time.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "tests/std/time/time_at.h"

namespace {

using velk::core::time::Duration;
using velk::std::time::Instant;

using time_test::I64_MAX;
using time_test::I64_MIN;
// Real clock readings serve where order, a bound or a round trip is checked, while exact
// differences and the ends of the range use instants built from chosen fields. This pointer fixes
// the shared template to Instant, so the tests can write `at(secs, nsec)`.
constexpr auto *at = &time_test::at<Instant>;

TEST(Instant, ReadingsNeverGoBackwards) {
  Instant prev = Instant::now();
  for (int i = 0; i < 1000; ++i) {
    Instant next = Instant::now();
    ASSERT_LE(prev, next);
    prev = next;
  }
}

TEST(Instant, MeasuresASleep) {
  const Duration nap = Duration::from_millis(20);
  Instant start = Instant::now();
  ::timespec req = {0, static_cast<long>(nap.subsec_nanos())};
  // When a signal interrupts the sleep, nanosleep writes the time left to its second argument.
  // Passing req as both arguments therefore resumes the remainder instead of starting a whole nap
  // again.
  while (::nanosleep(&req, &req) != 0) {
  }
  Duration slept = start.elapsed();
  EXPECT_GE(slept, nap);
  // This reading is taken after the one inside elapsed(), so the difference may be larger but not
  // smaller.
  EXPECT_GE(Instant::now() - start, slept);
}

TEST(Instant, DifferencesSaturateAtZero) {
  Instant earlier = at(100, 250'000'000);
  Instant later = at(101, 0);
  EXPECT_EQ(later.duration_since(earlier), Duration(0, 750'000'000));
  EXPECT_EQ(later.saturating_duration_since(earlier), Duration(0, 750'000'000));
  EXPECT_EQ(later - earlier, Duration(0, 750'000'000));
  ASSERT_TRUE(later.checked_duration_since(earlier).is_some());
  EXPECT_EQ(*later.checked_duration_since(earlier), Duration(0, 750'000'000));

  EXPECT_EQ(earlier.duration_since(later), Duration::ZERO);
  EXPECT_EQ(earlier.saturating_duration_since(later), Duration::ZERO);
  EXPECT_EQ(earlier - later, Duration::ZERO);
  EXPECT_TRUE(earlier.checked_duration_since(later).is_none());
  // Equal instants give a zero difference, not an empty one, so the checked form can tell equality
  // from a reversed order.
  EXPECT_EQ(*earlier.checked_duration_since(earlier), Duration::ZERO);
}

TEST(Instant, ElapsedOfAFutureInstantIsZero) {
  Instant future = Instant::now() + Duration::from_secs(3600);
  EXPECT_EQ(future.elapsed(), Duration::ZERO);
}

TEST(Instant, AddAndSubRoundTrip) {
  // With a nonzero fraction in the base, 999,999,999 ns forces a carry into the seconds on the way
  // up and a borrow on the way down.
  const Duration steps[] = {Duration::ZERO, Duration::NANOSECOND,
                            Duration(0, 999'999'999), Duration(86'400, 1)};
  Instant base = Instant::now();
  for (Duration d : steps) {
    SCOPED_TRACE(std::to_string(d.as_secs()) + "s " +
                 std::to_string(d.subsec_nanos()) + "ns");
    Instant moved = base + d;
    EXPECT_EQ(moved - base, d);
    EXPECT_EQ(moved - d, base);
    EXPECT_EQ(*base.checked_add(d), moved);
    EXPECT_EQ(*moved.checked_sub(d), base);
    Instant t = base;
    t += d;
    EXPECT_EQ(t, moved);
    t -= d;
    EXPECT_EQ(t, base);
  }
}

TEST(Instant, CheckedArithmeticIsEmptyOutOfRange) {
  EXPECT_TRUE(Instant::now().checked_add(Duration::MAX).is_none());
  EXPECT_TRUE(Instant::now().checked_sub(Duration::MAX).is_none());
  EXPECT_TRUE(
      at(I64_MAX, 999'999'999).checked_add(Duration::NANOSECOND).is_none());
  EXPECT_TRUE(at(I64_MIN, 0).checked_sub(Duration::NANOSECOND).is_none());
  // The duration's seconds alone exceed a signed 64-bit value, but the sum fits: -1 + 2^63 = 2^63
  // - 1, which is I64_MAX.
  velk::Option<Instant> far =
      at(-1, 0).checked_add(Duration(uint64_t{1} << 63, 0));
  ASSERT_TRUE(far.is_some());
  EXPECT_EQ(*far, at(I64_MAX, 0));
  // The extreme pair still has an exact difference.
  EXPECT_EQ(at(I64_MAX, 999'999'999) - at(I64_MIN, 0), Duration::MAX);
}

TEST(Instant, PlatformValueRoundTrips) {
  Instant t = at(-5, 7);
  EXPECT_EQ(t.as_inner().t.tv_sec, -5);
  EXPECT_EQ(t.as_inner().t.tv_nsec.as_inner(), 7u);
  EXPECT_EQ(Instant::from_inner(t.as_inner()), t);
}

} // namespace
