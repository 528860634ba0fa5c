// The processor-feature query a program compiles in, once the cache is
// filled (at load time), against asking the C library for the words on
// every call.
#include <benchmark/benchmark.h>

#include <sys/auxv.h>

#include "std/src/std_detect/detect/cache.h"

namespace {

using velk::std::std_detect::detect::arch::aarch64::Feature;

void BM_FeatureQuery(benchmark::State &state) {
  Feature f = Feature::Neon;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f);
    bool has = velk::std::std_detect::is_aarch64_feature_detected(f);
    benchmark::DoNotOptimize(has);
  }
}

void BM_GetauxvalPerCall(benchmark::State &state) {
  unsigned long type = AT_HWCAP;
  for (auto _ : state) {
    benchmark::DoNotOptimize(type);
    bool has = (getauxval(type) & 2) != 0;
    benchmark::DoNotOptimize(has);
  }
}

void BM_DetectAndInitialize(benchmark::State &state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        velk::std::std_detect::detect::cache::detect_and_initialize());
}

BENCHMARK(BM_FeatureQuery);
BENCHMARK(BM_GetauxvalPerCall);
BENCHMARK(BM_DetectAndInitialize);

} // namespace

BENCHMARK_MAIN();
