// One-time initialisation after the fact: the cost of asking an already
// initialised Once, OnceLock and LazyLock, side by side with std::call_once
// on a completed flag and a function-local static (both in line, and both
// behind a call that is not inlined); plus the first-use cost
// of a fresh Once against a fresh std::once_flag.
#include <benchmark/benchmark.h>

#include <mutex>

#include "std/src/sync/lazy_lock.h"
#include "std/src/sync/once.h"
#include "std/src/sync/once_lock.h"

namespace {

using velk::std::sync::LazyLock;
using velk::std::sync::Once;
using velk::std::sync::OnceLock;

int make_value() { return 42; }

constinit Once ONCE;
int once_value = 0;

void BM_OnceCallOnceCompleted(benchmark::State &state) {
  ONCE.call_once([] { once_value = make_value(); });
  for (auto _ : state) {
    ONCE.call_once([] { once_value = make_value(); });
    benchmark::DoNotOptimize(once_value);
  }
}
BENCHMARK(BM_OnceCallOnceCompleted);

constinit OnceLock<int> ONCE_LOCK;

void BM_OnceLockGetOrInitCompleted(benchmark::State &state) {
  (void)ONCE_LOCK.get_or_init(make_value);
  for (auto _ : state)
    benchmark::DoNotOptimize(ONCE_LOCK.get_or_init(make_value));
}
BENCHMARK(BM_OnceLockGetOrInitCompleted);

constinit LazyLock<int> LAZY_LOCK(&make_value);

void BM_LazyLockForceCompleted(benchmark::State &state) {
  (void)LAZY_LOCK.force();
  for (auto _ : state)
    benchmark::DoNotOptimize(LAZY_LOCK.force());
}
BENCHMARK(BM_LazyLockForceCompleted);

std::once_flag std_flag;
int std_value = 0;

void BM_StdCallOnceCompleted(benchmark::State &state) {
  std::call_once(std_flag, [] { std_value = make_value(); });
  for (auto _ : state) {
    std::call_once(std_flag, [] { std_value = make_value(); });
    benchmark::DoNotOptimize(std_value);
  }
}
BENCHMARK(BM_StdCallOnceCompleted);

// The guard check of a function-local static in line at the caller, as the
// completed Once above is: the accessor is inlined, and the initialiser is
// a call the compiler cannot fold into a constant, so the static has a
// guard variable.
[[gnu::noinline]] int make_value_out_of_line() { return make_value(); }

inline const int &function_local_static() {
  static const int value = make_value_out_of_line();
  return value;
}

void BM_FunctionLocalStaticCompleted(benchmark::State &state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(function_local_static());
}
BENCHMARK(BM_FunctionLocalStaticCompleted);

// The same two behind one call that is not inlined, as an accessor in
// another translation unit would be.
[[gnu::noinline]] int once_behind_call() {
  ONCE.call_once([] { once_value = make_value(); });
  return once_value;
}

void BM_OnceCallOnceCompletedBehindCall(benchmark::State &state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(once_behind_call());
}
BENCHMARK(BM_OnceCallOnceCompletedBehindCall);

[[gnu::noinline]] int function_local_static_behind_call() {
  return function_local_static();
}

void BM_FunctionLocalStaticCompletedBehindCall(benchmark::State &state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(function_local_static_behind_call());
}
BENCHMARK(BM_FunctionLocalStaticCompletedBehindCall);

// A fresh primitive per iteration: the claim, the run and the publication.
void BM_OnceFirstCall(benchmark::State &state) {
  for (auto _ : state) {
    Once once;
    int v = 0;
    once.call_once([&] { v = make_value(); });
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_OnceFirstCall);

void BM_StdOnceFlagFirstCall(benchmark::State &state) {
  for (auto _ : state) {
    std::once_flag flag;
    int v = 0;
    std::call_once(flag, [&] { v = make_value(); });
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_StdOnceFlagFirstCall);

} // namespace

BENCHMARK_MAIN();
