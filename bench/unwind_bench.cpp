// Raising and catching a Velk panic against throwing and catching a C++
// exception, through the same C++ frames (1 and 10), each of which holds a
// destructor, so every frame is a cleanup the unwinder lands in.
//
// The panic is raised by velk_panic with an owned payload, as a resumed
// panic is (no hook, no message); it is caught by std::panic::catch_unwind
// through the library's assembly catch frame. The C++ exception is an int
// thrown by value and caught by type.
#include <benchmark/benchmark.h>

#include "alloc/src/boxed/any.h"
#include "core/src/any.h"
#include "core/src/panic/panic_payload.h"
#include "std/src/panic/catch_unwind.h"
#include "std/src/sys/panic_unwind/imp.h"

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

// An owned payload handed over once, as a resumed panic carries it.
struct OwnedPayload {
  velk::core::panic::PanicPayload base;
  velk::core::any::RawAny value;

  static velk::core::fmt::Result
  display(const velk::core::panic::PanicPayload *,
          velk::core::fmt::Formatter &) {
    return velk::Ok();
  }
  static velk::core::any::RawAny
  take_box(velk::core::panic::PanicPayload *self) {
    OwnedPayload *p = reinterpret_cast<OwnedPayload *>(self);
    velk::core::any::RawAny out = p->value;
    p->value = velk::core::any::RawAny{nullptr, nullptr};
    return out;
  }
  static velk::core::any::AnyRef get(velk::core::panic::PanicPayload *self) {
    return reinterpret_cast<OwnedPayload *>(self)->value.as_ref();
  }
  static constexpr velk::core::panic::PanicPayloadVTable TABLE = {
      display, take_box, get, velk::core::panic::PanicPayload::no_static_str};
};

void raise_panic() {
  OwnedPayload p{{&OwnedPayload::TABLE}, BoxAny::make<int>(7).into_raw()};
  velk_panic(&p.base);
}

void throw_cxx() { throw 7; }

void BM_VelkPanicCatchUnwind(benchmark::State &state) {
  const int depth = static_cast<int>(state.range(0));
  int cleanups = 0;
  for (auto _ : state) {
    auto r = velk::std::panic::catch_unwind(
        [&] { descend(depth, raise_panic, &cleanups); });
    benchmark::DoNotOptimize(r.is_err());
  }
  if (cleanups != depth * static_cast<int>(state.iterations()))
    state.SkipWithError("a frame's destructor did not run");
}
BENCHMARK(BM_VelkPanicCatchUnwind)->Arg(1)->Arg(10);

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
