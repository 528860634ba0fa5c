// SystemTime: the wall clock against the C library, times on both sides of
// UNIX_EPOCH, the error of a later argument, and the ends of the range.
#include "std/src/time.h"

#include <time.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "tests/std/time/time_at.h"

#include "core/src/fmt/formatter.h"
#include "tests/support/fmt_render.h"

namespace {

using velk::core::time::Duration;
using velk::std::time::SystemTime;
using velk::std::time::SystemTimeError;
using velk::std::time::UNIX_EPOCH;
namespace sys_time = velk::std::sys::pal::posix::time;

using time_test::I64_MAX;
using time_test::I64_MIN;
constexpr auto *at = &time_test::at<SystemTime>;

// The C library reads CLOCK_REALTIME before and after, at full
// resolution, and the library's reading must fall between. (time() would
// not do as a bound: it gives the seconds of the kernel's last clock tick,
// which trail a fine reading taken before it by up to a tick, and by more
// on a loaded machine, so a reading just past a whole second can exceed a
// time() taken after it.)
TEST(SystemTime, NowAgreesWithTheCLibrarysClock) {
  ::timespec before, after;
  ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &before), 0);
  velk::Result<Duration, SystemTimeError> since =
      SystemTime::now().duration_since(UNIX_EPOCH);
  ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &after), 0);
  ASSERT_TRUE(since.is_ok());
  const Duration lower(static_cast<uint64_t>(before.tv_sec),
                       static_cast<uint32_t>(before.tv_nsec));
  const Duration upper(static_cast<uint64_t>(after.tv_sec),
                       static_cast<uint32_t>(after.tv_nsec));
  EXPECT_LE(lower, since.value_ref());
  EXPECT_LE(since.value_ref(), upper);
}

struct EpochCase {
  int64_t secs;
  uint32_t nsec;
  bool before_epoch;
  Duration distance;
};
const EpochCase EPOCH_CASES[] = {
    {0, 0, false, Duration::ZERO},
    {1, 500'000'000, false, Duration(1, 500'000'000)},
    {0, 1, false, Duration::NANOSECOND},
    {-1, 500'000'000, true, Duration(0, 500'000'000)},
    {-1, 999'999'999, true, Duration::NANOSECOND},
    {-2, 0, true, Duration(2, 0)},
    {I64_MIN, 0, true, Duration(uint64_t{1} << 63, 0)},
    {I64_MAX, 999'999'999, false, Duration(I64_MAX, 999'999'999)},
};

TEST(SystemTime, AroundTheEpoch) {
  for (const EpochCase &c : EPOCH_CASES) {
    SCOPED_TRACE(std::to_string(c.secs) + " " + std::to_string(c.nsec));
    SystemTime t = at(c.secs, c.nsec);
    velk::Result<Duration, SystemTimeError> since =
        t.duration_since(UNIX_EPOCH);
    velk::Result<Duration, SystemTimeError> until =
        UNIX_EPOCH.duration_since(t);
    ASSERT_EQ(since.is_err(), c.before_epoch);
    if (c.before_epoch) {
      EXPECT_EQ(since.error_ref().duration(), c.distance);
      ASSERT_TRUE(until.is_ok());
      EXPECT_EQ(until.value_ref(), c.distance);
      EXPECT_EQ(UNIX_EPOCH - c.distance, t);
    } else {
      EXPECT_EQ(since.value_ref(), c.distance);
      EXPECT_EQ(UNIX_EPOCH + c.distance, t);
      // The distance both ways is an error only when it is not zero.
      EXPECT_EQ(until.is_err(), !c.distance.is_zero());
    }
  }
}

TEST(SystemTime, ErrorOfALaterArgumentHoldsThePositiveDifference) {
  SystemTime earlier = UNIX_EPOCH + Duration(10, 0);
  SystemTime later = earlier + Duration(2, 250'000'000);
  velk::Result<Duration, SystemTimeError> r = earlier.duration_since(later);
  ASSERT_TRUE(r.is_err());
  EXPECT_EQ(r.error_ref().duration(), Duration(2, 250'000'000));

  EXPECT_EQ(velk_test::render<velk::core::fmt::Display>(r.error_ref()),
            "second time provided was later than self");
}

TEST(SystemTime, ElapsedOfAFutureTimeIsAnError) {
  SystemTime future = SystemTime::now() + Duration::from_secs(3600);
  velk::Result<Duration, SystemTimeError> r = future.elapsed();
  ASSERT_TRUE(r.is_err());
  EXPECT_LE(r.error_ref().duration(), Duration::from_secs(3600));
  EXPECT_GE(r.error_ref().duration(), Duration::from_secs(3500));

  velk::Result<Duration, SystemTimeError> past = UNIX_EPOCH.elapsed();
  ASSERT_TRUE(past.is_ok());
  EXPECT_GT(past.value_ref(), Duration::from_secs(1'500'000'000));
}

TEST(SystemTime, CheckedArithmeticAtTheEndsOfTheRange) {
  EXPECT_TRUE(
      at(I64_MAX, 999'999'999).checked_add(Duration::NANOSECOND).is_none());
  EXPECT_TRUE(UNIX_EPOCH.checked_add(Duration::MAX).is_none());
  EXPECT_TRUE(UNIX_EPOCH.checked_sub(Duration::MAX).is_none());
  EXPECT_TRUE(UNIX_EPOCH.checked_sub(Duration(uint64_t{1} << 63, 1)).is_none());
  ASSERT_TRUE(UNIX_EPOCH.checked_sub(Duration(uint64_t{1} << 63, 0)).is_some());
  EXPECT_EQ(*UNIX_EPOCH.checked_sub(Duration(uint64_t{1} << 63, 0)),
            at(I64_MIN, 0));
  velk::Option<SystemTime> far =
      at(-1, 0).checked_add(Duration(uint64_t{1} << 63, 0));
  ASSERT_TRUE(far.is_some());
  EXPECT_EQ(*far, at(I64_MAX, 0));

  SystemTime t = UNIX_EPOCH;
  t += Duration(0, 600'000'000);
  t -= Duration(1, 0);
  EXPECT_EQ(t, at(-1, 600'000'000));
}

TEST(SystemTime, EpochIsTheClocksOrigin) {
  EXPECT_EQ(UNIX_EPOCH.as_inner().t, sys_time::Timespec::zero());
  EXPECT_EQ(UNIX_EPOCH.as_inner(), sys_time::UNIX_EPOCH);
}

} // namespace
