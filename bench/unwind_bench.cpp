// Raising and catching a Velk panic against throwing and catching a C++
// exception, through the same C++ frames (1 and 10), each of which holds a
// destructor, so every frame is a cleanup the unwinder lands in.
//
// Two ways to raise the panic: a panic with a fixed message through the
// whole handler (counters, a hook that prints nothing, the payload boxed
// by the unwinder's take_box), and resume_unwind of an owned payload (no
// hook). Both are caught by std::panic::catch_unwind through the library's
// assembly catch frame. The C++ exception is an int thrown by value and
// caught by type.
#include <benchmark/benchmark.h>

#include "alloc/src/boxed/any.h"
#include "core/src/panicking.h"
#include "std/src/panic/catch_unwind.h"
#include "std/src/panic/panic_hook_info.h"
#include "std/src/panic/resume_unwind.h"
#include "std/src/panicking/hook.h"

namespace {

using velk::alloc::boxed::BoxAny;

// The frames in between: a destructor each, and no tail call.
struct Guard {
  int *counter;
  ~Guard() { ++*counter; }
};

[[gnu::noinline]] void descend(int depth, void (*raise)(), int *counter) {
  Guard guard{counter};
  if (depth <= 1)
    raise();
  else
    descend(depth - 1, raise, counter);
  benchmark::ClobberMemory();
}

[[noreturn]] void raise_panic() { velk::core::panicking::panic("bench"); }

[[noreturn]] void resume_panic() {
  velk::std::panic::resume_unwind(BoxAny::make<int>(7));
}

void throw_cxx() { throw 7; }

void silent_hook(const velk::std::panic::PanicHookInfo &) {}

template <void (*Raise)()> void BM_VelkCatchUnwind(benchmark::State &state) {
  velk::std::panicking::set_hook(
      velk::std::panicking::PanicHook::from_fn(silent_hook));
  const int depth = static_cast<int>(state.range(0));
  int cleanups = 0;
  for (auto _ : state) {
    auto r = velk::std::panic::catch_unwind(
        [&] { descend(depth, Raise, &cleanups); });
    benchmark::DoNotOptimize(r.is_err());
  }
  (void)velk::std::panicking::take_hook();
  if (cleanups != depth * static_cast<int>(state.iterations()))
    state.SkipWithError("a frame's destructor did not run");
}
BENCHMARK(BM_VelkCatchUnwind<raise_panic>)
    ->Name("BM_VelkPanicCatchUnwind")
    ->Arg(1)
    ->Arg(10);
BENCHMARK(BM_VelkCatchUnwind<resume_panic>)
    ->Name("BM_VelkResumeUnwindCatchUnwind")
    ->Arg(1)
    ->Arg(10);

void BM_CxxThrowCatch(benchmark::State &state) {
  const int depth = static_cast<int>(state.range(0));
  int cleanups = 0;
  for (auto _ : state) {
    int caught = 0;
    try {
      descend(depth, throw_cxx, &cleanups);
    } catch (int v) {
      caught = v;
    }
    benchmark::DoNotOptimize(caught);
  }
  if (cleanups != depth * static_cast<int>(state.iterations()))
    state.SkipWithError("a frame's destructor did not run");
}
BENCHMARK(BM_CxxThrowCatch)->Arg(1)->Arg(10);

} // namespace

BENCHMARK_MAIN();
