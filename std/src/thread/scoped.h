// Scoped threads: threads that may borrow from the stack of the thread that
// starts them, because `scope` does not return before every one of them has
// finished.
//
//   int counts[2] = {};
//   std::thread::scope([&](const Scope &s) {
//     s.spawn([&] { counts[0] = count(left); });
//     s.spawn([&] { counts[1] = count(right); });
//   });                       // both threads have finished here
//
// When a thread of the scope panics, joined or not, `scope` panics with "a
// scoped thread panicked" once all have finished; when the scope's
// own function panics, `scope` still waits for every thread and then lets
// that panic go on.
#pragma once

#include "alloc/src/boxed/any.h"
#include "alloc/src/sync/arc.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/fmt/builders.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/panic/location.h"
#include "core/src/result.h"
#include "std/src/io/error.h"
#include "std/src/panic/catch_unwind.h"
#include "std/src/panic/resume_unwind.h"
#include "std/src/thread/builder.h"
#include "std/src/thread/scoped/scope_data.h"
#include "std/src/thread/thread.h"

namespace velk::std::thread {

// A handle to a thread of a scope: join it for its result. Dropping it
// leaves the thread to the scope, which waits for it.
template <class T> class ScopedJoinHandle {
public:
  explicit ScopedJoinHandle(detail::JoinInner<T> &&joined)
      : inner(static_cast<detail::JoinInner<T> &&>(joined)) {}

  // Waits for the thread and returns its function's value or its panic's
  // payload. A joined panic is still counted by the scope.
  Result<T, BoxAny> join() && {
    return static_cast<detail::JoinInner<T> &&>(inner).join();
  }
  [[nodiscard]] const Thread &thread() const { return inner.handle(); }
  [[nodiscard]] bool is_finished() const { return inner.is_finished(); }

private:
  detail::JoinInner<T> inner;
};

class Scope {
public:
  explicit Scope(velk::alloc::sync::Arc<scoped::ScopeData> &&scope_data)
      : data(static_cast<velk::alloc::sync::Arc<scoped::ScopeData> &&>(
            scope_data)) {}
  Scope(const Scope &) = delete;
  Scope &operator=(const Scope &) = delete;

  // Starts a thread of the scope running `f`. Panics with "failed to spawn
  // thread: " and the error when it cannot be started, and with "too many
  // running threads in thread scope" past 2^63 - 1 running threads.
  template <class F>
  requires cxx::is_invocable_v<cxx::decay_t<F>>
      ScopedJoinHandle<detail::SpawnResult<F>> spawn(F &&f)
  const {
    io::Result<ScopedJoinHandle<detail::SpawnResult<F>>> handle =
        spawn_with(Builder(), static_cast<F &&>(f));
    if (VELK_UNLIKELY(handle.is_err()))
      detail::spawn_failed(handle.error_ref());
    return static_cast<decltype(handle) &&>(handle).take_value();
  }

  // The same with the settings of `builder` (whose name goes to the
  // thread); fails as Builder::spawn does.
  template <class F>
  requires cxx::is_invocable_v<cxx::decay_t<F>>
  [[nodiscard]] io::Result<ScopedJoinHandle<detail::SpawnResult<F>>>
  spawn_with(Builder &&builder, F &&f) const {
    return spawn_with(builder, static_cast<F &&>(f));
  }
  template <class F>
  requires cxx::is_invocable_v<cxx::decay_t<F>>
  [[nodiscard]] io::Result<ScopedJoinHandle<detail::SpawnResult<F>>>
  spawn_with(Builder &builder, F &&f) const {
    using T = detail::SpawnResult<F>;
    io::Result<detail::JoinInner<T>> inner =
        builder.spawn_in(data, static_cast<F &&>(f));
    if (inner.is_err())
      return Err(static_cast<decltype(inner) &&>(inner).take_error());
    return Ok(ScopedJoinHandle<T>(
        static_cast<decltype(inner) &&>(inner).take_value()));
  }

  [[nodiscard]] const scoped::ScopeData &scope_data() const { return *data; }

private:
  velk::alloc::sync::Arc<scoped::ScopeData> data;
};

namespace detail {
// A new scope opened by the calling thread.
[[nodiscard]] VELK_EXPORT velk::alloc::sync::Arc<scoped::ScopeData>
open_scope();
// Parks until every thread of the scope has finished.
VELK_EXPORT void wait_for_scope(const scoped::ScopeData &scope);
// Panics with "a scoped thread panicked" at `location`.
[[noreturn]] VELK_EXPORT void
scoped_thread_panicked(const core::panic::Location &location);
} // namespace detail

// Runs `f` with a new scope and returns what `f` returns, after every
// thread started in the scope has finished. Afterwards, a panic of `f` goes
// on unwinding; otherwise a thread of the scope that panicked makes this
// panic with "a scoped thread panicked", reported at the call of scope.
template <class F>
requires cxx::is_invocable_v<F, const Scope &>
    cxx::invoke_result_t<F, const Scope &>
    scope(F &&f, const core::panic::Location &location =
                     core::panic::Location::caller()) {
  using R = cxx::invoke_result_t<F, const Scope &>;
  Scope s(detail::open_scope());
  auto ran =
      panic::catch_unwind([&]() -> R { return static_cast<F &&>(f)(s); });
  detail::wait_for_scope(s.scope_data());
  if (ran.is_err())
    panic::resume_unwind(static_cast<decltype(ran) &&>(ran).take_error());
  if (s.scope_data().a_thread_panicked.load(atomic::Relaxed))
    detail::scoped_thread_panicked(location);
  if constexpr (!cxx::is_void_v<R>)
    return static_cast<decltype(ran) &&>(ran).take_value();
}

} // namespace velk::std::thread

namespace velk::core::fmt {
// "ScopedJoinHandle { .. }".
template <class T> struct Debug<std::thread::ScopedJoinHandle<T>> {
  static Result fmt(const std::thread::ScopedJoinHandle<T> &, Formatter &f) {
    return f.debug_struct("ScopedJoinHandle").finish_non_exhaustive();
  }
};
// The scope's bookkeeping, as Debug<ScopeData> writes it.
template <> struct Debug<std::thread::Scope> {
  static Result fmt(const std::thread::Scope &scope, Formatter &f) {
    return Debug<std::thread::scoped::ScopeData>::fmt(scope.scope_data(), f);
  }
};
} // namespace velk::core::fmt
