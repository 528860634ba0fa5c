// Time points from raw clock readings, and the ends of the seconds range,
// for the Instant and SystemTime tests.
#pragma once

#include <cstdint>
#include <limits>

#include "std/src/time.h"

namespace time_test {

constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();
constexpr int64_t I64_MIN = std::numeric_limits<int64_t>::min();

// The Instant or SystemTime whose clock reading is `secs` seconds and `nsec`
// nanoseconds (below one second).
template <class Point> Point at(int64_t secs, uint32_t nsec) {
  return Point::from_inner({velk::std::sys::pal::posix::time::Timespec(
      secs, velk::core::time::Nanoseconds::new_unchecked(nsec))});
}

} // namespace time_test
