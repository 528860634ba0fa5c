// A result value: `Result<T, E>` holds either a success value (`Ok`) or an
// error (`Err`). Errors propagate with `VELK_TRY` and `VELK_TRY_ASSIGN`.
//
//   Result<u32, ParseError> parse(Str s);
//   Result<Unit, ParseError> check(Str s) {
//     VELK_TRY_ASSIGN(u32 n, parse(s));
//     if (n == 0) return Err(ParseError::Zero);
//     return Ok();
//   }
//
// An error type whose all-zero word is never a valid value may say so by
// specialising `core::result::ZeroNiche`; `Result<Unit, E>` is then exactly
// one E, the zero word meaning success.
#pragma once

#include "core/src/cxx/construct_at.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/macros/hardened.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"

namespace velk::core::fmt {
struct Error;
} // namespace velk::core::fmt

namespace velk::core::result {

template <class T> struct OkValue { T value; };
template <class E> struct ErrValue { E value; };

template <class T, class E> class [[nodiscard]] Result;

// Renders the value at `value` in its debug form.
using DebugFn = Result<Unit, fmt::Error> (*)(const void *value,
                                             fmt::Formatter &f);

// Panics with "{message}: {value:?}", or with the message alone when `debug`
// is null (the value's type has no debug form).
[[noreturn]] VELK_EXPORT void unwrap_failed(const char *message,
                                            usize message_len,
                                            const void *value, DebugFn debug,
                                            const panic::Location &location);
template <usize N>
[[noreturn]] void unwrap_failed(const char (&message)[N], const void *value,
                                DebugFn debug,
                                const panic::Location &location) {
  unwrap_failed(message, N - 1, value, debug, location);
}

// Specialise with `static constexpr bool value = true` plus
//   static bool is_zero(const E* storage);  // the raw word is zero
//   static void set_zero(E* storage);       // writes the zero word
// for an error type that is one non-zero word.
template <class E> struct ZeroNiche { static constexpr bool value = false; };

namespace detail {
// The debug renderer of E handed to `unwrap_failed` (defined below).
template <class E> struct ErrorDebug;
} // namespace detail

template <class T, class E> class [[nodiscard]] Result {
  static_assert(!cxx::is_reference_v<T> && !cxx::is_reference_v<E>);

public:
  using ValueType = T;
  using ErrorType = E;

  template <class U>
  requires cxx::is_constructible_v<T, U &&>
  constexpr Result(OkValue<U> &&ok)
      : value(static_cast<U &&>(ok.value)), is_ok_flag(true) {}
  template <class G>
  requires cxx::is_constructible_v<E, G &&>
  constexpr Result(ErrValue<G> &&err)
      : error_value(static_cast<G &&>(err.value)), is_ok_flag(false) {}

  constexpr Result(const Result &other) requires(
      cxx::is_trivially_copy_constructible_v<T>
          &&cxx::is_trivially_copy_constructible_v<E>) = default;
  constexpr Result(const Result &other) requires(
      !(cxx::is_trivially_copy_constructible_v<T> &&
        cxx::is_trivially_copy_constructible_v<
            E>)&&cxx::is_copy_constructible_v<T> &&
      cxx::is_copy_constructible_v<E>)
      : is_ok_flag(other.is_ok_flag) {
    if (is_ok_flag)
      cxx::construct_at(&value, other.value);
    else
      cxx::construct_at(&error_value, other.error_value);
  }
  constexpr Result(Result &&other) requires(
      cxx::is_trivially_move_constructible_v<T>
          &&cxx::is_trivially_move_constructible_v<E>) = default;
  constexpr Result(Result &&other) noexcept
      requires(!(cxx::is_trivially_move_constructible_v<T> &&
                 cxx::is_trivially_move_constructible_v<E>))
      : is_ok_flag(other.is_ok_flag) {
    if (is_ok_flag)
      cxx::construct_at(&value, static_cast<T &&>(other.value));
    else
      cxx::construct_at(&error_value, static_cast<E &&>(other.error_value));
  }
  constexpr Result &operator=(const Result &) requires(
      cxx::is_trivially_copyable_v<T> &&cxx::is_trivially_copyable_v<E>) =
      default;
  constexpr Result &operator=(Result &&other) noexcept
      requires(!(cxx::is_trivially_copyable_v<T> &&
                 cxx::is_trivially_copyable_v<E>)) {
    if (this != &other) {
      destroy();
      is_ok_flag = other.is_ok_flag;
      if (is_ok_flag)
        cxx::construct_at(&value, static_cast<T &&>(other.value));
      else
        cxx::construct_at(&error_value, static_cast<E &&>(other.error_value));
    }
    return *this;
  }

#if defined(__clang__) && __clang_major__ < 16
  // clang before 16 cannot choose between constrained destructors (it
  // deletes the defaulted one), so there it gets only the general form.
  constexpr ~Result() { destroy(); }
#else
  constexpr ~Result() requires(
      cxx::is_trivially_destructible_v<T>
          &&cxx::is_trivially_destructible_v<E>) = default;
  constexpr ~Result() requires(!(cxx::is_trivially_destructible_v<T> &&
                                 cxx::is_trivially_destructible_v<E>)) {
    destroy();
  }
#endif

  [[nodiscard]] constexpr bool is_ok() const { return is_ok_flag; }
  [[nodiscard]] constexpr bool is_err() const { return !is_ok_flag; }

  // Unchecked access; the caller has tested is_ok() / is_err() (checked in
  // the checked tier).
  [[nodiscard]] constexpr T &
  value_ref(const panic::Location &loc = panic::Location::caller()) & {
    VELK_HARDENED_CHECK(is_ok_flag, "`Result::value_ref()` on an `Err` value",
                        loc);
    return value;
  }
  [[nodiscard]] constexpr const T &
  value_ref(const panic::Location &loc = panic::Location::caller()) const & {
    VELK_HARDENED_CHECK(is_ok_flag, "`Result::value_ref()` on an `Err` value",
                        loc);
    return value;
  }
  [[nodiscard]] constexpr E &
  error_ref(const panic::Location &loc = panic::Location::caller()) & {
    VELK_HARDENED_CHECK(!is_ok_flag, "`Result::error_ref()` on an `Ok` value",
                        loc);
    return error_value;
  }
  [[nodiscard]] constexpr const E &
  error_ref(const panic::Location &loc = panic::Location::caller()) const & {
    VELK_HARDENED_CHECK(!is_ok_flag, "`Result::error_ref()` on an `Ok` value",
                        loc);
    return error_value;
  }
  [[nodiscard]] constexpr T
  take_value(const panic::Location &loc = panic::Location::caller()) {
    VELK_HARDENED_CHECK(is_ok_flag, "`Result::take_value()` on an `Err` value",
                        loc);
    return static_cast<T &&>(value);
  }
  [[nodiscard]] constexpr E
  take_error(const panic::Location &loc = panic::Location::caller()) {
    VELK_HARDENED_CHECK(!is_ok_flag, "`Result::take_error()` on an `Ok` value",
                        loc);
    return static_cast<E &&>(error_value);
  }

  // The success value. Panics with "called `Result::unwrap()` on an `Err`
  // value: {error:?}" otherwise.
  [[nodiscard]] constexpr T
  unwrap(const panic::Location &loc = panic::Location::caller()) {
    if (!is_ok_flag)
      fail("called `Result::unwrap()` on an `Err` value", loc);
    return static_cast<T &&>(value);
  }
  // The success value. Panics with "{message}: {error:?}" otherwise.
  template <usize N>
  [[nodiscard]] constexpr T
  expect(const char (&message)[N],
         const panic::Location &loc = panic::Location::caller()) {
    if (!is_ok_flag)
      fail(message, loc);
    return static_cast<T &&>(value);
  }
  // The error. Panics with "called `Result::unwrap_err()` on an `Ok` value"
  // otherwise.
  [[nodiscard]] constexpr E
  unwrap_err(const panic::Location &loc = panic::Location::caller()) {
    if (is_ok_flag)
      unwrap_failed("called `Result::unwrap_err()` on an `Ok` value", nullptr,
                    nullptr, loc);
    return static_cast<E &&>(error_value);
  }
  [[nodiscard]] constexpr T unwrap_or(T fallback) {
    return is_ok_flag ? static_cast<T &&>(value) : static_cast<T &&>(fallback);
  }

private:
  template <usize N>
  [[noreturn]] void fail(const char (&message)[N],
                         const panic::Location &loc) const {
    unwrap_failed(message, N - 1, &error_value, detail::ErrorDebug<E>::fn, loc);
  }
  constexpr void destroy() {
    if (is_ok_flag) {
      if constexpr (!cxx::is_trivially_destructible_v<T>)
        value.~T();
    } else {
      if constexpr (!cxx::is_trivially_destructible_v<E>)
        error_value.~E();
    }
  }

  union {
    T value;
    E error_value;
  };
  bool is_ok_flag;
};

// `Result<Unit, E>` for an error type with a zero niche: one E-sized word.
template <class E>
requires ZeroNiche<E>::value class [[nodiscard]] Result<Unit, E> {
public:
  using ValueType = Unit;
  using ErrorType = E;

  constexpr Result(OkValue<Unit> &&) { ZeroNiche<E>::set_zero(&error_value); }
  template <class G>
  requires cxx::is_constructible_v<E, G &&>
  constexpr Result(ErrValue<G> &&err)
      : error_value(static_cast<G &&>(err.value)) {}
  constexpr Result(Result &&other) noexcept {
    if (ZeroNiche<E>::is_zero(&other.error_value)) {
      ZeroNiche<E>::set_zero(&error_value);
    } else {
      cxx::construct_at(&error_value, static_cast<E &&>(other.error_value));
      ZeroNiche<E>::set_zero(&other.error_value);
    }
  }
  constexpr Result &operator=(Result &&other) noexcept {
    if (this != &other) {
      this->~Result();
      cxx::construct_at(this, static_cast<Result &&>(other));
    }
    return *this;
  }
  constexpr ~Result() {
    if (!ZeroNiche<E>::is_zero(&error_value))
      error_value.~E();
  }

  [[nodiscard]] constexpr bool is_ok() const {
    return ZeroNiche<E>::is_zero(&error_value);
  }
  [[nodiscard]] constexpr bool is_err() const { return !is_ok(); }
  [[nodiscard]] constexpr Unit
  value_ref(const panic::Location &loc = panic::Location::caller()) const {
    VELK_HARDENED_CHECK(is_ok(), "`Result::value_ref()` on an `Err` value",
                        loc);
    return Unit{};
  }
  [[nodiscard]] constexpr E &
  error_ref(const panic::Location &loc = panic::Location::caller()) & {
    VELK_HARDENED_CHECK(is_err(), "`Result::error_ref()` on an `Ok` value",
                        loc);
    return error_value;
  }
  [[nodiscard]] constexpr const E &
  error_ref(const panic::Location &loc = panic::Location::caller()) const & {
    VELK_HARDENED_CHECK(is_err(), "`Result::error_ref()` on an `Ok` value",
                        loc);
    return error_value;
  }
  [[nodiscard]] constexpr Unit
  take_value(const panic::Location &loc = panic::Location::caller()) {
    VELK_HARDENED_CHECK(is_ok(), "`Result::take_value()` on an `Err` value",
                        loc);
    return Unit{};
  }
  [[nodiscard]] constexpr E
  take_error(const panic::Location &loc = panic::Location::caller()) {
    VELK_HARDENED_CHECK(is_err(), "`Result::take_error()` on an `Ok` value",
                        loc);
    E out(static_cast<E &&>(error_value));
    error_value.~E();
    ZeroNiche<E>::set_zero(&error_value);
    return out;
  }
  constexpr Unit
  unwrap(const panic::Location &loc = panic::Location::caller()) {
    if (is_err())
      unwrap_failed("called `Result::unwrap()` on an `Err` value", &error_value,
                    detail::ErrorDebug<E>::fn, loc);
    return Unit{};
  }
  template <usize N>
  constexpr Unit
  expect(const char (&message)[N],
         const panic::Location &loc = panic::Location::caller()) {
    if (is_err())
      unwrap_failed(message, N - 1, &error_value, detail::ErrorDebug<E>::fn,
                    loc);
    return Unit{};
  }
  [[nodiscard]] constexpr E
  unwrap_err(const panic::Location &loc = panic::Location::caller()) {
    if (is_ok())
      unwrap_failed("called `Result::unwrap_err()` on an `Ok` value", nullptr,
                    nullptr, loc);
    return take_error();
  }

private:
  union {
    E error_value;
  };
};

namespace detail {
template <class E>
concept HasDebug = requires(const E &e, fmt::Formatter &f) {
  fmt::Debug<E>::fmt(e, f);
};

template <class E>
auto debug_thunk(const void *value, fmt::Formatter &f)
    -> decltype(fmt::Debug<E>::fmt(*static_cast<const E *>(value), f)) {
  return fmt::Debug<E>::fmt(*static_cast<const E *>(value), f);
}

// The debug renderer handed to `unwrap_failed`: the `Debug` specialisation
// of E when one is visible here, else null. Declare `Debug<E>` next to E so
// that every user sees the same answer.
template <class E> struct ErrorDebug { static constexpr DebugFn fn = nullptr; };
template <HasDebug E> struct ErrorDebug<E> {
  static constexpr DebugFn fn = &debug_thunk<E>;
};
} // namespace detail

template <class T> constexpr OkValue<cxx::remove_cvref_t<T>> Ok(T &&value) {
  return OkValue<cxx::remove_cvref_t<T>>{static_cast<T &&>(value)};
}
constexpr OkValue<Unit> Ok() { return OkValue<Unit>{Unit{}}; }
template <class E> constexpr ErrValue<cxx::remove_cvref_t<E>> Err(E &&error) {
  return ErrValue<cxx::remove_cvref_t<E>>{static_cast<E &&>(error)};
}

} // namespace velk::core::result

namespace velk {
using core::result::Err;
using core::result::Ok;
using core::result::Result;
} // namespace velk

#define VELK_CONCAT_IMPL(a, b) a##b
#define VELK_CONCAT(a, b) VELK_CONCAT_IMPL(a, b)

// Evaluates a result; on error returns the error from the enclosing
// function, whose result type must accept it.
#define VELK_TRY(expr)                                                         \
  do {                                                                         \
    auto velk_try_result = (expr);                                             \
    if (velk_try_result.is_err())                                              \
      return ::velk::Err(velk_try_result.take_error());                        \
  } while (0)

// `VELK_TRY_ASSIGN(T x, expr)`: declares or assigns x from the success value
// of expr, or returns its error from the enclosing function.
#define VELK_TRY_ASSIGN(lhs, expr)                                             \
  VELK_TRY_ASSIGN_IMPL(VELK_CONCAT(velk_try_tmp_, __LINE__), lhs, expr)
#define VELK_TRY_ASSIGN_IMPL(tmp, lhs, expr)                                   \
  auto tmp = (expr);                                                           \
  if (tmp.is_err())                                                            \
    return ::velk::Err(tmp.take_error());                                      \
  lhs = tmp.take_value()
