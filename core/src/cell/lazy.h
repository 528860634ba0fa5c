// `LazyCell`: a single-threaded value made by its constructor on first use.
//
//   LazyCell<Table> table([] { return build_table(); });
//   const Table& t = table.force();   // builds it; later calls reuse it
//   table->size();                    // also forces
//
// The constructor runs at most once. If it panics, or reaches the same cell
// again while it runs, the cell is poisoned: every later access panics with
// "LazyCell instance has previously been poisoned". A constructor that
// throws poisons it the same way, with the constructor destroyed; a move of
// the constructor that throws leaves the cell untouched. For a value shared
// between threads see std::sync::LazyLock.
#pragma once

#include "core/src/cxx/construct_at.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"

namespace velk::core::cell::lazy {

// Panics with "LazyCell instance has previously been poisoned".
[[noreturn]] VELK_EXPORT void panic_poisoned(const panic::Location &location);

template <class T, class F = T (*)()> class LazyCell {
  static_assert(!cxx::is_reference_v<T> && !cxx::is_array_v<T>);
  static_assert(cxx::is_same_v<cxx::invoke_result_t<F &&>, T>,
                "the constructor must return the cell's value type");

public:
  // A cell that will make its value with `constructor`.
  explicit constexpr LazyCell(F constructor)
      : f(static_cast<F &&>(constructor)), state(State::Uninit) {}
  LazyCell(const LazyCell &) = delete;
  LazyCell &operator=(const LazyCell &) = delete;

  constexpr ~LazyCell() requires(
      cxx::is_trivially_destructible_v<T>
          &&cxx::is_trivially_destructible_v<F>) = default;
  constexpr ~LazyCell() requires(!(cxx::is_trivially_destructible_v<T> &&
                                   cxx::is_trivially_destructible_v<F>)) {
    if (state == State::Init)
      value.~T();
    else if (state == State::Uninit)
      f.~F();
  }

  // The value, made now if this is the first access. Panics with "LazyCell
  // instance has previously been poisoned" if an earlier constructor run
  // panicked or this call comes from inside the constructor.
  constexpr const T &
  force(const panic::Location &location = panic::Location::caller()) {
    if (VELK_LIKELY(state == State::Init))
      return value;
    if (state == State::Poisoned)
      panic_poisoned(location);
    return really_init();
  }
  constexpr T &
  force_mut(const panic::Location &location = panic::Location::caller()) {
    (void)force(location);
    return value;
  }

  // The value if it has been made, without making it.
  [[nodiscard]] constexpr Option<const T &> get() const {
    if (state != State::Init)
      return None;
    return SomeRef(value);
  }

  constexpr const T &operator*() { return force(); }
  constexpr const T *operator->() { return &force(); }

private:
  enum class State : u8 { Uninit, Init, Poisoned };

  // The cell reads as poisoned for as long as the constructor runs, so that
  // a reentrant access panics instead of seeing a half-made value, and so
  // that a panicking constructor leaves it poisoned.
  constexpr const T &really_init() {
    F constructor(static_cast<F &&>(f));
    f.~F();
    state = State::Poisoned;
    cxx::construct_at(&value, static_cast<F &&>(constructor)());
    state = State::Init;
    return value;
  }

  union {
    F f;
    T value;
  };
  State state;
};

} // namespace velk::core::cell::lazy

namespace velk::core::cell {
using lazy::LazyCell;
} // namespace velk::core::cell
