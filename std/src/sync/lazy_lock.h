// `LazyLock`: a value shared between threads, made by its constructor on
// first use.
//
//   constinit LazyLock<Table> TABLE(&build_table);
//   const Table& t = TABLE.force();   // the first caller builds it; others
//                                     // wait for it, then all share it
//
// The constructor runs at most once. If it panics, the lock is poisoned and
// every later access panics with "LazyLock instance has previously been
// poisoned"; so does a constructor that throws, and a move of the
// constructor that throws (either way the constructor is destroyed). The
// constructor may not reach its own lock (that deadlocks).
#pragma once

#include "core/src/cxx/construct_at.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "std/src/sync/once.h"
#include "std/src/sync/once_lock.h"

namespace velk::std::sync::lazy_lock {

// Panics with "LazyLock instance has previously been poisoned".
[[noreturn]] VELK_EXPORT void
panic_poisoned(const core::panic::Location &location);

template <class T, class F = T (*)()> class LazyLock {
  static_assert(!cxx::is_reference_v<T> && !cxx::is_array_v<T>);
  static_assert(cxx::is_same_v<cxx::invoke_result_t<F &&>, T>,
                "the constructor must return the lock's value type");

public:
  // A lock that will make its value with `constructor`.
  explicit constexpr LazyLock(F constructor)
      : f(static_cast<F &&>(constructor)) {}
  LazyLock(const LazyLock &) = delete;
  LazyLock &operator=(const LazyLock &) = delete;

  constexpr ~LazyLock() requires(
      cxx::is_trivially_destructible_v<T>
          &&cxx::is_trivially_destructible_v<F>) = default;
  ~LazyLock() requires(!(cxx::is_trivially_destructible_v<T> &&
                         cxx::is_trivially_destructible_v<F>)) {
    // Exclusive access: no run can be in progress. A poisoned lock holds
    // neither, the constructor having been consumed by the failed run.
    u32 state = once.raw().word() & sys::sync::once::futex::STATE_MASK;
    if (state == sys::sync::once::futex::COMPLETE)
      value.~T();
    else if (state == sys::sync::once::futex::INCOMPLETE)
      f.~F();
  }

  // The value, made now by the first caller; callers that arrive while it
  // is being made wait for it. Panics with "LazyLock instance has previously
  // been poisoned" if the constructor panicked.
  const T &force(
      const core::panic::Location &location = core::panic::Location::caller()) {
    if (VELK_LIKELY(once.is_completed()))
      return value;
    Context context{this, &location};
    once.raw().call(true, &init, &context, location);
    return value;
  }

  // The value if it has been made, without making it or waiting.
  [[nodiscard]] Option<const T &> get() const {
    if (!once.is_completed())
      return None;
    return SomeRef(value);
  }

  const T &operator*() { return force(); }
  const T *operator->() { return &force(); }

private:
  // Runs under the `Once`, which ignores poison so that a poisoned lock
  // reaches the LazyLock's own panic rather than the Once's.
  struct Context {
    LazyLock *self;
    const core::panic::Location *location;
  };

  struct DestroyOnExit {
    F *f;
    ~DestroyOnExit() { f->~F(); }
  };

  static void init(void *raw, OnceState &state) {
    auto *context = static_cast<Context *>(raw);
    if (state.is_poisoned())
      panic_poisoned(*context->location);
    LazyLock *self = context->self;
    // A throwing run poisons the lock, whose destructor then destroys
    // neither member: the constructor is destroyed here even when moving it
    // out throws.
    Option<F> constructor;
    {
      DestroyOnExit consumed{&self->f};
      constructor.emplace(static_cast<F &&>(self->f));
    }
    cxx::construct_at(&self->value, static_cast<F &&>(*constructor)());
  }

  Once once;
  union {
    F f;
    T value;
  };
};

} // namespace velk::std::sync::lazy_lock

namespace velk::std::sync {
using lazy_lock::LazyLock;
} // namespace velk::std::sync

namespace velk::core::fmt {
// 'LazyLock(value)' once it holds one, 'LazyLock(<uninit>)' before; never
// makes the value.
template <class T, class F> struct Debug<std::sync::lazy_lock::LazyLock<T, F>> {
  static Result fmt(const std::sync::lazy_lock::LazyLock<T, F> &cell,
                    Formatter &f) {
    DebugTuple t = f.debug_tuple("LazyLock");
    Option<const T &> v = cell.get();
    if (v.is_some())
      t.field(*v);
    else
      t.field(std::sync::detail::Uninit{});
    return t.finish();
  }
};
} // namespace velk::core::fmt
