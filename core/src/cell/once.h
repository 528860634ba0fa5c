// `OnceCell`: a single-threaded cell written at most once.
//
//   OnceCell<Config> config;
//   const Config& c = config.get_or_init([] { return load_config(); });
//   config.get().is_some();      // true from now on
//   config.set(Config{});        // Err: the cell is already full
//
// Nothing here is atomic: a cell is used by one thread at a time. For a
// cell shared between threads see std::sync::OnceLock.
//
// An initialiser, a move or a constructor of T that throws leaves the cell
// as it was (the strong guarantee): an empty cell stays empty for a later
// try, a full one keeps its value.
#pragma once

#include "core/src/cxx/type_traits.h"
#include "core/src/cxx/utility.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/result.h"

namespace velk::core::cell::once {

// Panics with "reentrant init": an initialiser filled its own cell.
[[noreturn]] VELK_EXPORT void
panic_reentrant_init(const panic::Location &location);

template <class T> class OnceCell {
  static_assert(!cxx::is_reference_v<T> && !cxx::is_array_v<T>);

public:
  constexpr OnceCell() = default;
  OnceCell(const OnceCell &) = delete;
  OnceCell &operator=(const OnceCell &) = delete;

  // The value, or None while the cell is empty.
  [[nodiscard]] constexpr Option<const T &> get() const {
    if (inner.is_none())
      return None;
    return SomeRef(*inner);
  }
  [[nodiscard]] constexpr Option<T &> get_mut() {
    if (inner.is_none())
      return None;
    return SomeRef(*inner);
  }

  // Fills an empty cell with `value`; a full cell hands `value` back.
  constexpr Result<Unit, T> set(T value) {
    if (inner.is_some())
      return Err(static_cast<T &&>(value));
    inner.emplace(static_cast<T &&>(value));
    return Ok();
  }

  // The value, made by `f()` if the cell is empty. Panics with "reentrant
  // init" if `f` filled the cell itself (through another path to the same
  // cell); the value `f` returned is dropped first.
  template <class F>
  requires cxx::is_same_v<cxx::invoke_result_t<F &>, T>
  constexpr const T &
  get_or_init(F &&f,
              const panic::Location &location = panic::Location::caller()) {
    if (inner.is_some())
      return *inner;
    return try_init(f(), location);
  }

  // Like `get_or_init` for an initialiser returning `Result<T, E>`: an error
  // is returned and leaves the cell empty, so a later call tries again.
  // The success value is a pointer to the stored value, never null.
  template <class F, class R = cxx::invoke_result_t<F &>>
  requires cxx::is_same_v<typename R::ValueType, T>
  constexpr Result<const T *, typename R::ErrorType>
  get_or_try_init(F &&f,
                  const panic::Location &location = panic::Location::caller()) {
    if (inner.is_some())
      return Ok(static_cast<const T *>(&*inner));
    R made = f();
    if (made.is_err())
      return Err(cxx::move(made).take_error());
    return Ok(&try_init(cxx::move(made).take_value(), location));
  }

  // Empties the cell, returning what it held. A throwing move leaves the
  // value in the cell.
  constexpr Option<T> take() {
    Option<T> out;
    if (inner.is_some()) {
      out.emplace(static_cast<T &&>(*inner));
      inner.reset();
    }
    return out;
  }

private:
  // Stores `value` unless the initialiser that made it filled the cell
  // meanwhile; then `value` is dropped and the call panics.
  constexpr const T &try_init(T &&value, const panic::Location &location) {
    if (VELK_UNLIKELY(inner.is_some())) {
      {
        T dropped(static_cast<T &&>(value));
        (void)dropped;
      }
      panic_reentrant_init(location);
    }
    return inner.emplace(static_cast<T &&>(value));
  }

  Option<T> inner;
};

} // namespace velk::core::cell::once

namespace velk::core::cell {
using once::OnceCell;
} // namespace velk::core::cell
