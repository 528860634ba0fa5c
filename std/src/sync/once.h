// `Once`: runs a piece of initialisation exactly once per process, however
// many threads ask for it at the same time.
//
//   constinit std::sync::Once INIT;
//   void ensure_tables() {
//     INIT.call_once([] { build_tables(); });
//   }
//
// Every caller returns only after the initialiser has finished, and sees
// everything it wrote. An initialiser that panics poisons the `Once`: later
// `call_once` and `wait` calls panic, while `call_once_force` runs a new
// initialiser that is told about the earlier failure. A `Once` needs no
// construction at run time and is never destroyed, so it suits static
// storage.
#pragma once

#include "core/src/cxx/type_traits.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/text.h"
#include "core/src/macros/attributes.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "std/src/sys/sync/once/futex.h"

namespace velk::std::sync::once {

// What a forced initialiser is told: `is_poisoned()` says whether an earlier
// attempt panicked or gave up; `poison()` makes this attempt give up too,
// leaving the `Once` poisoned instead of complete.
using OnceState = sys::sync::once::futex::OnceState;

class Once {
public:
  constexpr Once() = default;
  Once(const Once &) = delete;
  Once &operator=(const Once &) = delete;

  // Runs `f()` if no initialiser has completed yet; returns after some
  // initialiser (this one or another thread's) has completed. Panics with
  // "Once instance has previously been poisoned" if an earlier initialiser
  // panicked. `f` may not call back into the same `Once` (that deadlocks).
  template <class F>
  requires cxx::is_invocable_v<F &>
  void call_once(F &&f, const core::panic::Location &location =
                            core::panic::Location::caller()) {
    if (VELK_LIKELY(inner.is_completed()))
      return;
    inner.call(false, &invoke_plain<cxx::remove_reference_t<F>>,
               const_cast<void *>(static_cast<const void *>(&f)), location);
  }

  // Like `call_once`, but a poisoned `Once` runs `f(state)` as well, with
  // `state.is_poisoned()` true. `f` may call `state.poison()` to give up
  // without completing.
  template <class F>
  requires cxx::is_invocable_v<F &, OnceState &>
  void call_once_force(F &&f, const core::panic::Location &location =
                                  core::panic::Location::caller()) {
    if (VELK_LIKELY(inner.is_completed()))
      return;
    inner.call(true, &invoke_with_state<cxx::remove_reference_t<F>>,
               const_cast<void *>(static_cast<const void *>(&f)), location);
  }

  // True once an initialiser has completed; everything it wrote is then
  // visible to the caller.
  [[nodiscard]] bool is_completed() const { return inner.is_completed(); }

  // Sleeps until an initialiser completes. Panics with "Once instance has
  // previously been poisoned" if the `Once` is poisoned.
  void wait(
      const core::panic::Location &location = core::panic::Location::caller()) {
    if (VELK_LIKELY(inner.is_completed()))
      return;
    inner.wait(false, location);
  }

  // Sleeps until an initialiser completes, also while the `Once` is poisoned:
  // then it waits for a later `call_once_force` to complete it.
  void wait_force(
      const core::panic::Location &location = core::panic::Location::caller()) {
    if (VELK_LIKELY(inner.is_completed()))
      return;
    inner.wait(true, location);
  }

  // The engine, for tests and for the cells built on it.
  [[nodiscard]] sys::sync::once::futex::Once &raw() { return inner; }
  [[nodiscard]] const sys::sync::once::futex::Once &raw() const {
    return inner;
  }

private:
  template <class F> static void invoke_plain(void *f, OnceState &) {
    (*static_cast<F *>(f))();
  }
  template <class F> static void invoke_with_state(void *f, OnceState &state) {
    (*static_cast<F *>(f))(state);
  }

  sys::sync::once::futex::Once inner;
};

static_assert(sizeof(Once) == sizeof(u32));
static_assert(cxx::is_trivially_destructible_v<Once>);

} // namespace velk::std::sync::once

namespace velk::std::sync {
using once::Once;
using once::OnceState;
} // namespace velk::std::sync

namespace velk::core::fmt {
// 'Once { .. }': its state word means nothing to a reader.
template <> struct Debug<std::sync::once::Once> {
  static Result fmt(const std::sync::once::Once &, Formatter &f) {
    return f.debug_struct("Once").finish_non_exhaustive();
  }
};
// 'OnceState { poisoned: false }'.
template <> struct Debug<std::sys::sync::once::futex::OnceState> {
  static Result fmt(const std::sys::sync::once::futex::OnceState &s,
                    Formatter &f) {
    return f.debug_struct_field1_finish("OnceState", "poisoned",
                                        s.is_poisoned());
  }
};
} // namespace velk::core::fmt
