// Reading the monotonic clock: Instant::now against a direct clock_gettime,
// and the Duration Debug form against snprintf of the same decimal.
#include <time.h>

#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "core/src/fmt/formatter.h"
#include "core/src/time.h"
#include "std/src/time.h"

namespace {

// Each function here times one operation in its loop, and the results are meant to be read in
// pairs: the two clock reads against each other, and the two formatters against each other. The
// elapsed-time case takes its start once before the loop, so an iteration covers just the elapsed
// call. The formatting pair differs in where the text goes: the library writes into a sink that
// counts bytes, while snprintf fills a stack buffer.
void BM_InstantNow(benchmark::State &state) {
  for (auto _ : state) {
    velk::std::time::Instant t = velk::std::time::Instant::now();
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_InstantNow);

void BM_ClockGettimeMonotonic(benchmark::State &state) {
  for (auto _ : state) {
    ::timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    benchmark::DoNotOptimize(ts);
  }
}
BENCHMARK(BM_ClockGettimeMonotonic);

void BM_InstantElapsed(benchmark::State &state) {
  velk::std::time::Instant start = velk::std::time::Instant::now();
  for (auto _ : state) {
    velk::core::time::Duration d = start.elapsed();
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_InstantElapsed);

// Keeps the length of each piece and drops the text, so no buffer is filled, and it reports
// success for every write.
struct CountingSink {
  size_t bytes = 0;
  velk::core::fmt::Result write_str(velk::Str s) {
    bytes += s.len();
    return velk::Ok();
  }
};

void BM_DurationDebug(benchmark::State &state) {
  const velk::core::time::Duration d(12, 345'678'901);
  for (auto _ : state) {
    CountingSink sink;
    velk::core::fmt::Formatter f(velk::core::fmt::Write::from(sink));
    benchmark::DoNotOptimize(
        velk::core::fmt::Debug<velk::core::time::Duration>::fmt(d, f));
    benchmark::DoNotOptimize(sink.bytes);
  }
}
BENCHMARK(BM_DurationDebug);

// The same text, "12.345678901s", through the C library.
void BM_SnprintfSeconds(benchmark::State &state) {
  // DoNotOptimize on secs inside the loop keeps the compiler from treating it as a known constant.
  // The %09u pads the fraction to nine digits, so 5 nanoseconds would print as 000000005.
  unsigned long long secs = 12;
  unsigned nanos = 345'678'901;
  char buf[64];
  for (auto _ : state) {
    benchmark::DoNotOptimize(secs);
    int n = std::snprintf(buf, sizeof buf, "%llu.%09us", secs, nanos);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_SnprintfSeconds);

} // namespace

BENCHMARK_MAIN();
