// The platform time value: validation of raw fields, exact differences and
// checked moves by a duration, checked against 128-bit nanosecond
// arithmetic; and the clock readings against the C library.
#include "std/src/sys/pal/posix/time.h"

#include <time.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core/src/fmt/formatter.h"
#include "tests/support/death_test.h"
#include "tests/support/fmt_render.h"

namespace {

using velk::core::time::Duration;
using velk::core::time::Nanoseconds;
using velk::std::sys::pal::posix::time::CLOCK_ID_MONOTONIC;
using velk::std::sys::pal::posix::time::CLOCK_ID_REALTIME;
using velk::std::sys::pal::posix::time::Timespec;
using i128 = __int128;

constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();
constexpr int64_t I64_MIN = std::numeric_limits<int64_t>::min();
constexpr uint64_t U64_MAX = std::numeric_limits<uint64_t>::max();
constexpr int64_t NS = 1'000'000'000;

Timespec ts(int64_t secs, uint32_t nsec) {
  return Timespec(secs, Nanoseconds::new_unchecked(nsec));
}

// Widening the seconds before the multiplication matters: I64_MAX seconds is about 9.2e27 ns, far
// beyond 64 bits. The fraction is added for negative seconds too, so (-1, 500'000'000) gives
// -500,000,000.
i128 total(Timespec t) { return i128{t.tv_sec} * NS + t.tv_nsec.as_inner(); }
i128 total(Duration d) { return i128{d.as_secs()} * NS + d.subsec_nanos(); }

// The Timespec of `n` nanoseconds from the origin, or nothing when its
// seconds do not fit in 64 signed bits.
bool from_total(i128 n, Timespec *out) {
  // Division truncates toward zero, so a negative total can leave a negative remainder, which a
  // Timespec cannot hold. The borrow below repairs it: -1 ns first splits into 0 and -1, then
  // becomes (-1, 999'999'999).
  i128 secs = n / NS, nsec = n % NS;
  if (nsec < 0) {
    nsec += NS;
    secs -= 1;
  }
  // The range is checked after the borrow, because the borrow can itself step below I64_MIN. When
  // this fails, `out` is left unwritten, so callers read it only after a true result.
  if (secs < I64_MIN || secs > I64_MAX)
    return false;
  *out = ts(static_cast<int64_t>(secs), static_cast<uint32_t>(nsec));
  return true;
}

std::string show(Timespec t) {
  return "(" + std::to_string(t.tv_sec) + ", " +
         std::to_string(t.tv_nsec.as_inner()) + ")";
}

struct RawCase {
  int64_t secs;
  int64_t nsec;
  bool valid;
};
// Negative seconds are valid as long as the fraction is not negative. The low 32 bits of I64_MIN
// are all zero, so narrowing the nanoseconds before checking them would wrongly accept that row.
constexpr RawCase RAW_CASES[] = {
    {0, 0, true},
    {-1, 500'000'000, true},
    {I64_MIN, 999'999'999, true},
    {I64_MAX, 0, true},
    {5, 1'000'000'000, false},
    {5, -1, false},
    {0, I64_MIN, false},
    {0, I64_MAX, false},
};

TEST(Timespec, NewAcceptsOnlyFractionsBelowOneSecond) {
  for (const RawCase &c : RAW_CASES) {
    SCOPED_TRACE(std::to_string(c.secs) + " " + std::to_string(c.nsec));
    velk::std::io::Result<Timespec> r = Timespec::new_(c.secs, c.nsec);
    ASSERT_EQ(r.is_ok(), c.valid);
    if (c.valid) {
      EXPECT_EQ(r.value_ref().tv_sec, c.secs);
      EXPECT_EQ(r.value_ref().tv_nsec.as_inner(),
                static_cast<uint32_t>(c.nsec));
      continue;
    }
    const velk::std::io::Error &e = r.error_ref();
    EXPECT_EQ(e.kind(), velk::std::io::ErrorKind::InvalidData);
    // The rejection comes from checking the fields, not from a failed system call, so no OS error
    // number is expected.
    EXPECT_TRUE(e.raw_os_error().is_none());
    EXPECT_EQ(velk_test::render<velk::core::fmt::Display>(e),
              "invalid timestamp");
  }
}

TEST(Timespec, OrderIsLexicographic) {
  // One nanosecond separates these two, since the fraction moves a time forward even when its
  // seconds are negative.
  EXPECT_LT(ts(-1, 999'999'999), ts(0, 0));
  EXPECT_LT(ts(-2, 0), ts(-1, 0));
  EXPECT_LT(ts(0, 1), ts(0, 2));
  EXPECT_LT(ts(I64_MIN, 999'999'999), ts(I64_MAX, 0));
  EXPECT_EQ(ts(3, 4), ts(3, 4));
  EXPECT_EQ(Timespec::zero(), ts(0, 0));
}

// Compares sub_timespec with the exact 128-bit difference. The sign selects the side of the
// Result: Ok holds a - b when a is not earlier than b, otherwise Err holds the positive b - a. A
// failed ASSERT returns from this helper only, so the caller's loops go on to the next pair.
void check_sub(Timespec a, Timespec b) {
  SCOPED_TRACE(show(a) + " - " + show(b));
  i128 diff = total(a) - total(b);
  velk::Result<Duration, Duration> r = a.sub_timespec(b);
  ASSERT_EQ(r.is_ok(), diff >= 0);
  if (diff >= 0)
    EXPECT_EQ(total(r.value_ref()), diff);
  else
    EXPECT_EQ(total(r.error_ref()), -diff);
}

const Timespec EDGES[] = {
    ts(0, 0),
    ts(0, 1),
    ts(-1, 500'000'000),
    ts(1, 0),
    ts(-1, 0),
    ts(1, 999'999'999),
    ts(I64_MAX, 0),
    ts(I64_MAX, 999'999'999),
    ts(I64_MIN, 0),
    ts(I64_MIN, 999'999'999),
};

TEST(Timespec, SubTimespecIsExactOverTheWholeRange) {
  for (Timespec a : EDGES)
    for (Timespec b : EDGES)
      check_sub(a, b);

  // The cases that name their results.
  velk::Result<Duration, Duration> r =
      ts(1, 0).sub_timespec(ts(-1, 500'000'000));
  ASSERT_TRUE(r.is_ok());
  EXPECT_EQ(r.value_ref(), Duration(1, 500'000'000));
  r = ts(0, 0).sub_timespec(ts(1, 0));
  ASSERT_TRUE(r.is_err());
  EXPECT_EQ(r.error_ref(), Duration::SECOND);
  // The widest possible difference: I64_MAX - I64_MIN is 2^64 - 1 seconds, which needs the full
  // unsigned range of a Duration and overflows a signed subtraction.
  r = ts(I64_MAX, 999'999'999).sub_timespec(ts(I64_MIN, 0));
  ASSERT_TRUE(r.is_ok());
  EXPECT_EQ(r.value_ref(), Duration::MAX);
}

// The durations around 2^63 seconds straddle the point where the count no longer fits in a signed
// 64-bit integer, though the moved time may still be in range.
const Duration DURATIONS[] = {
    Duration::ZERO,
    Duration::NANOSECOND,
    Duration(0, 999'999'999),
    Duration(1, 500'000'000),
    Duration(static_cast<uint64_t>(I64_MAX), 0),
    Duration(uint64_t{1} << 63, 0),
    Duration(uint64_t{1} << 63, 1),
    Duration::MAX,
};

void check_move(Timespec t, Duration d) {
  SCOPED_TRACE(show(t) + " by " + std::to_string(d.as_secs()) + "s " +
               std::to_string(d.subsec_nanos()) + "ns");
  Timespec want;
  velk::Option<Timespec> sum = t.checked_add_duration(d);
  // The 128-bit sum cannot overflow, as even the largest operands stay below 3e28 ns. Whether it
  // converts back to a Timespec decides if a value or none is expected.
  if (from_total(total(t) + total(d), &want)) {
    ASSERT_TRUE(sum.is_some());
    EXPECT_EQ(*sum, want);
  } else {
    EXPECT_TRUE(sum.is_none());
  }
  velk::Option<Timespec> difference = t.checked_sub_duration(d);
  if (from_total(total(t) - total(d), &want)) {
    ASSERT_TRUE(difference.is_some());
    EXPECT_EQ(*difference, want);
  } else {
    EXPECT_TRUE(difference.is_none());
  }
}

TEST(Timespec, CheckedMovesAtTheEdges) {
  for (Timespec t : EDGES)
    for (Duration d : DURATIONS)
      check_move(t, d);

  // More than 2^63 - 1 seconds still moves a negative time into range.
  velk::Option<Timespec> r =
      ts(-1, 0).checked_add_duration(Duration(uint64_t{1} << 63, 0));
  ASSERT_TRUE(r.is_some());
  EXPECT_EQ(*r, ts(I64_MAX, 0));
  // The extra nanosecond carries into the seconds, which are already at their maximum. The
  // subtraction after it fails likewise, by borrowing from I64_MIN.
  EXPECT_TRUE(ts(I64_MAX, 999'999'999)
                  .checked_add_duration(Duration::NANOSECOND)
                  .is_none());
  EXPECT_TRUE(
      ts(I64_MIN, 0).checked_sub_duration(Duration::NANOSECOND).is_none());
  r = ts(0, 0).checked_sub_duration(Duration::NANOSECOND);
  ASSERT_TRUE(r.is_some());
  EXPECT_EQ(*r, ts(-1, 999'999'999));
}

TEST(Timespec, CheckedMovesAndDifferencesOnRandomValues) {
  // A fixed seed gives the generator the same sequence in each run; the trace prints it in
  // decimal, as 28981.
  constexpr uint32_t SEED = 0x7135;
  SCOPED_TRACE("seed " + std::to_string(SEED));
  std::mt19937_64 rng(SEED);
  auto random_ts = [&rng] {
    // Magnitudes of every size, both signs, the extremes included.
    int64_t secs = static_cast<int64_t>(rng() >> (1 + rng() % 63));
    // The shift of 1 to 63 bits has cleared the sign bit, so this cannot overflow: 0 becomes -1
    // and I64_MAX becomes I64_MIN.
    if (rng() % 2)
      secs = -secs - 1;
    return ts(secs, static_cast<uint32_t>(rng() % NS));
  };
  for (int i = 0; i < 2000; ++i) {
    Timespec a = random_ts(), b = random_ts();
    check_sub(a, b);
    // A shift of 0 to 63 bits lets the duration's seconds span the whole unsigned 64-bit range, so
    // moves both inside and outside the Timespec range can occur.
    check_move(
        a, Duration(rng() >> (rng() % 64), static_cast<uint32_t>(rng() % NS)));
  }
}

TEST(Timespec, ConvertsToTheCRecord) {
  const Timespec values[] = {ts(0, 0), ts(-1, 500'000'000),
                             ts(I64_MAX, 999'999'999), ts(I64_MIN, 0)};
  for (Timespec t : values) {
    SCOPED_TRACE(show(t));
    ::timespec c = t.as_timespec();
    // Both fields must carry over unchanged: half a second before the origin stays -1 and
    // 500,000,000 in the C record.
    EXPECT_EQ(c.tv_sec, t.tv_sec);
    EXPECT_EQ(c.tv_nsec, static_cast<long>(t.tv_nsec.as_inner()));
  }
}

TEST(Timespec, NowReadsTheRequestedClock) {
  // The C library reads the same clocks; ours lies between two of its
  // readings.
  const int clocks[] = {CLOCK_ID_MONOTONIC, CLOCK_ID_REALTIME};
  for (int clock : clocks) {
    SCOPED_TRACE(clock);
    ::timespec before, after;
    ASSERT_EQ(::clock_gettime(clock, &before), 0);
    Timespec t = Timespec::now(clock);
    ASSERT_EQ(::clock_gettime(clock, &after), 0);
    // Converting the C readings through new_ also checks their fractions, and unwrap panics on a
    // bad one. The bounds are inclusive because consecutive readings may be equal.
    Timespec lo = Timespec::new_(before.tv_sec, before.tv_nsec).unwrap();
    Timespec hi = Timespec::new_(after.tv_sec, after.tv_nsec).unwrap();
    EXPECT_LE(lo, t);
    EXPECT_LE(t, hi);
  }
}

TEST(TimespecDeathTest, NowPanicsWhenTheClockCannotBeRead) {
  // No clock has this number, so clock_gettime fails with EINVAL.
  constexpr int NO_SUCH_CLOCK = 0x7FFF;
  // The panic runs in a child process, where exit_on_panic is expected to turn it into a fixed
  // exit code. The pattern is searched for in the child's stderr, so the parentheses are escaped
  // to match literally.
  EXPECT_EXIT(
      velk_test::exit_on_panic([] { (void)Timespec::now(NO_SUCH_CLOCK); }),
      testing::ExitedWithCode(velk_test::PANIC_EXIT_CODE),
      "called `Result::unwrap\\(\\)` on an `Err` value");
}

} // namespace
