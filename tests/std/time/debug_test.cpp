// The debug forms of clock readings and of the wall-clock error.
#include <gtest/gtest.h>

#include "core/src/fmt/format_args.h"
#include "std/src/sys/pal/posix/time.h"
#include "std/src/time.h"
#include "tests/support/fmt_sink.h"

namespace {

using velk_test::try_render;
namespace pal = velk::std::sys::pal::time;

// The nanoseconds go in through new_unchecked, so callers pass a fraction below one second.
pal::Timespec at(long long secs, unsigned nanos) {
  return pal::Timespec(secs,
                       velk::core::time::Nanoseconds::new_unchecked(nanos));
}

TEST(TimeDebug, ShowsTheClockReadingAndTheLateness) {
  auto instant =
      velk::std::time::Instant::from_inner(pal::Instant{at(12, 345)});
  // The fraction counts forward from the second, so this reading lies 999,999,995 ns before the
  // epoch; the expected text still shows the two raw fields, not a signed distance.
  auto wall =
      velk::std::time::SystemTime::from_inner(pal::SystemTime{at(-1, 5)});
  // 1500 ms is one second and 500,000,000 ns, which the duration's debug form joins into 1.5s.
  velk::std::time::SystemTimeError late(
      velk::core::time::Duration::from_millis(1500));
  EXPECT_EQ(try_render<"{:?}">(instant),
            "Instant { tv_sec: 12, tv_nsec: 345 }");
  EXPECT_EQ(try_render<"{:#?}">(instant),
            "Instant {\n    tv_sec: 12,\n    tv_nsec: 345,\n}");
  EXPECT_EQ(try_render<"{:?}">(wall), "SystemTime { tv_sec: -1, tv_nsec: 5 }");
  EXPECT_EQ(try_render<"{:?}">(late), "SystemTimeError(1.5s)");
}

} // namespace
