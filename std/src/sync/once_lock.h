// `OnceLock`: a cell shared between threads and written at most once.
//
//   constinit OnceLock<Device> DEVICE;
//   const Device& d = DEVICE.get_or_init([] { return open_device(); });
//
//   // A fallible initialiser: an error leaves the cell empty for a retry.
//   Result<const Device*, Error> r =
//       DEVICE.get_or_try_init([] { return try_open_device(); });
//
// A thread that asks while another initialises sleeps until that one is
// done; all see the same value. The cell never reports poisoning: an
// initialiser that fails or panics leaves it empty and the next caller tries
// again. An initialiser may not reach its own cell (that deadlocks).
//
// The same holds for an initialiser, a move or a constructor of T that
// throws: the cell stays as it was (the strong guarantee), empty for a
// later try or full with its value.
#pragma once

#include "core/src/cxx/construct_at.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/cxx/utility.h"
#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "std/src/sync/once.h"

namespace velk::std::sync::once_lock {

template <class T> class OnceLock {
  static_assert(!cxx::is_reference_v<T> && !cxx::is_array_v<T>);

public:
  constexpr OnceLock() : empty() {}
  OnceLock(const OnceLock &) = delete;
  OnceLock &operator=(const OnceLock &) = delete;

  constexpr ~OnceLock() requires cxx::is_trivially_destructible_v<T>
  = default;
  ~OnceLock() requires(!cxx::is_trivially_destructible_v<T>) {
    if (once.is_completed())
      value.~T();
  }

  // The value, or None while the cell is empty (or being initialised by
  // another thread; this call does not wait).
  [[nodiscard]] Option<const T &> get() const {
    if (!once.is_completed())
      return None;
    return SomeRef(value);
  }
  [[nodiscard]] Option<T &> get_mut() {
    if (!once.is_completed())
      return None;
    return SomeRef(value);
  }

  // Stores `value` in an empty cell. A full cell, also one filled by another
  // thread meanwhile, hands `value` back.
  Result<Unit, T>
  set(T value_to_store,
      const core::panic::Location &location = core::panic::Location::caller()) {
    bool stored = false;
    if (!once.is_completed())
      (void)get_or_init(
          [&] {
            stored = true;
            return static_cast<T &&>(value_to_store);
          },
          location);
    if (stored)
      return Ok();
    return Err(static_cast<T &&>(value_to_store));
  }

  // The value, made by `f()` if the cell is empty. If another thread is
  // initialising, waits for it.
  template <class F>
  requires cxx::is_same_v<cxx::invoke_result_t<F &>, T>
  const T &get_or_init(F &&f, const core::panic::Location &location =
                                  core::panic::Location::caller()) {
    if (VELK_LIKELY(once.is_completed()))
      return value;
    using Fn = cxx::remove_reference_t<F>;
    Context<Fn, Unit> context{this, &f, nullptr};
    once.raw().call(true, &init_infallible<Fn>, &context, location);
    return value;
  }

  // Like `get_or_init` for an initialiser returning `Result<T, E>`. An error
  // is returned and leaves the cell empty, so that a later call runs an
  // initialiser again. The success value points at the stored value (never
  // null).
  template <class F, class R = cxx::invoke_result_t<F &>>
  requires cxx::is_same_v<typename R::ValueType, T>
      Result<const T *, typename R::ErrorType>
      get_or_try_init(F &&f, const core::panic::Location &location =
                                 core::panic::Location::caller()) {
    using E = typename R::ErrorType;
    if (VELK_LIKELY(once.is_completed()))
      return Ok(static_cast<const T *>(&value));
    Option<E> error = initialize<E>(f, location);
    if (error.is_some())
      return Err(*error.take());
    return Ok(static_cast<const T *>(&value));
  }

  // Empties the cell (exclusive access), returning what it held.
  Option<T> take() {
    Option<T> out;
    if (!once.is_completed())
      return out;
    out.emplace(static_cast<T &&>(value));
    value.~T();
    cxx::construct_at(&once);
    return out;
  }

  // Whether the cell holds a value.
  [[nodiscard]] bool is_initialized() const { return once.is_completed(); }

private:
  template <class F, class E> struct Context {
    OnceLock *cell;
    F *f;
    Option<E> *error;
  };

  // Runs a fallible initialiser under the `Once`, ignoring poison: a failed
  // run poisons it, which only means "still empty, try again".
  template <class E, class F>
  Option<E> initialize(F &f, const core::panic::Location &location) {
    Option<E> error;
    Context<F, E> context{this, &f, &error};
    once.raw().call(true, &init_fallible<F, E>, &context, location);
    return error;
  }

  template <class F> static void init_infallible(void *raw, OnceState &) {
    auto *context = static_cast<Context<F, Unit> *>(raw);
    cxx::construct_at(&context->cell->value, (*context->f)());
  }

  template <class F, class E>
  static void init_fallible(void *raw, OnceState &state) {
    auto *context = static_cast<Context<F, E> *>(raw);
    auto made = (*context->f)();
    if (made.is_ok()) {
      cxx::construct_at(&context->cell->value, cxx::move(made).take_value());
      return;
    }
    context->error->emplace(cxx::move(made).take_error());
    state.poison();
  }

  Once once;
  union {
    struct {
    } empty;
    T value;
  };
};

} // namespace velk::std::sync::once_lock

namespace velk::std::sync {
using once_lock::OnceLock;
} // namespace velk::std::sync

namespace velk::std::sync::detail {
// What a cell shows before it holds a value.
struct Uninit {};
} // namespace velk::std::sync::detail

namespace velk::core::fmt {
// '<uninit>', unquoted.
template <> struct Debug<std::sync::detail::Uninit> {
  static Result fmt(const std::sync::detail::Uninit &, Formatter &f) {
    return f.write_str("<uninit>");
  }
};
} // namespace velk::core::fmt

namespace velk::core::fmt {
// 'OnceLock(value)' once it holds one, 'OnceLock(<uninit>)' before; never
// makes the value.
template <class T> struct Debug<std::sync::once_lock::OnceLock<T>> {
  static Result fmt(const std::sync::once_lock::OnceLock<T> &cell,
                    Formatter &f) {
    DebugTuple t = f.debug_tuple("OnceLock");
    Option<const T &> v = cell.get();
    if (v.is_some())
      t.field(*v);
    else
      t.field(std::sync::detail::Uninit{});
    return t.finish();
  }
};
} // namespace velk::core::fmt
