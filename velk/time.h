// Time: Duration, the monotonic Instant and the wall-clock SystemTime.
//
//   velk::std::time::Instant start = velk::std::time::Instant::now();
//   velk::core::time::Duration took = start.elapsed();
//   velk::println<"took {:?}">(took);                 // "took 1.5µs"
//   auto step = velk::core::time::Duration::from_millis(1500);  // 1.5s
//
// Duration arithmetic panics on overflow; the `checked_` forms return an
// empty Option instead.
#pragma once

#include "core/src/time.h"
#include "std/src/time.h"
