// A result value: `Result<T, E>` holds either a success value (`Ok`) or an
// error (`Err`). Errors propagate with `VELK_TRY` and `VELK_TRY_ASSIGN`.
//
//   Result<u32, ParseError> parse(Str s);
//   Result<Unit, ParseError> check(Str s) {
//     VELK_TRY_ASSIGN(u32 n, parse(s));
//     if (n == 0) return Err(ParseError::Zero);
//     return Ok();
//   }
//   Result<u64, ParseError> big = parse(s).map([](u32 n) { return u64{n}; });
//   u32 n = parse(s).unwrap_or_else([](const ParseError &) { return 0u; });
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
#include "core/src/marker/relocate.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"

namespace velk::core::fmt {
struct Error;
} // namespace velk::core::fmt

namespace velk::core::result {

template <class T> struct OkValue { T value; };
template <class E> struct ErrValue { E value; };

template <class T> constexpr OkValue<cxx::remove_cvref_t<T>> Ok(T &&value) {
  return OkValue<cxx::remove_cvref_t<T>>{static_cast<T &&>(value)};
}
constexpr OkValue<Unit> Ok() { return OkValue<Unit>{Unit{}}; }
template <class E> constexpr ErrValue<cxx::remove_cvref_t<E>> Err(E &&error) {
  return ErrValue<cxx::remove_cvref_t<E>>{static_cast<E &&>(error)};
}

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
  result::unwrap_failed(message, N - 1, value, debug, location);
}

// Specialise with `static constexpr bool value = true` plus
//   static bool is_zero(const E* storage);  // the raw word is zero
//   static void set_zero(E* storage);       // writes the zero word
//   static void set_moved_from(E* storage); // writes a non-zero word that
//                                           // owns nothing
// for an error type that is one non-zero word. `set_moved_from` gives the
// error a result holds after its E was moved out, so that a moved-from
// failed result never reads as success.
template <class E> struct ZeroNiche { static constexpr bool value = false; };

namespace detail {
// The debug renderer of E handed to `unwrap_failed` (defined below).
template <class E> struct ErrorDebug;

// Whether assigning a result from one holding a T or E of the given source
// kinds can throw.
template <class T, class E, class TSource, class ESource>
inline constexpr bool nothrow_assign =
    cxx::is_nothrow_constructible_v<T, TSource> &&
        cxx::is_nothrow_constructible_v<E, ESource> &&
    (!cxx::is_assignable_v<T &, TSource> ||
     cxx::is_nothrow_assignable_v<
         T &, TSource>)&&(!cxx::is_assignable_v<E &, ESource> ||
                          cxx::is_nothrow_assignable_v<E &, ESource>);

// The tags of the constructors that build the value (OkCall) or the error
// (ErrCall) from a call's result in place, for the combinators.
struct OkCall {
  explicit OkCall() = default;
};
struct ErrCall {
  explicit ErrCall() = default;
};

template <class T> struct IsResult : cxx::false_type {};
template <class T, class E> struct IsResult<Result<T, E>> : cxx::true_type {};

// Moves a saved value back into its slot when building its replacement
// throws; disarmed by clearing `saved`.
template <class U> struct Restore {
  U *slot;
  U *saved;
  constexpr ~Restore() {
    if (saved != nullptr)
      cxx::construct_at(slot, static_cast<U &&>(*saved));
  }
};
} // namespace detail

template <class T, class E> class [[nodiscard]] Result {
  static_assert(!cxx::is_reference_v<T> && !cxx::is_reference_v<E>);

public:
  using ValueType = T;
  using ErrorType = E;
  // One of two values and a flag: relocatable as both are.
  static constexpr bool TRIVIALLY_RELOCATABLE =
      TriviallyRelocatable<T> && TriviallyRelocatable<E>;

  template <class U>
  requires cxx::is_constructible_v<T, U &&>
  constexpr Result(OkValue<U> &&ok)
      : value(static_cast<U &&>(ok.value)), is_ok_flag(true) {}
  template <class G>
  requires cxx::is_constructible_v<E, G &&>
  constexpr Result(ErrValue<G> &&err)
      : error_value(static_cast<G &&>(err.value)), is_ok_flag(false) {}
  // Ok(f(a...)) or Err(f(a...)), built in place; for the combinators.
  template <class F, class... A>
  constexpr Result(detail::OkCall, F &&f, A &&...a)
      : value(static_cast<F &&>(f)(static_cast<A &&>(a)...)), is_ok_flag(true) {
  }
  template <class F, class... A>
  constexpr Result(detail::ErrCall, F &&f, A &&...a)
      : error_value(static_cast<F &&>(f)(static_cast<A &&>(a)...)),
        is_ok_flag(false) {}

  // Copies and moves are trivial when T's and E's are, and `noexcept`
  // exactly when theirs are. A moved-from result keeps its side: an Err
  // stays Err, holding a moved-from E.
  constexpr Result(const Result &other) requires(
      cxx::is_trivially_copy_constructible_v<T>
          &&cxx::is_trivially_copy_constructible_v<E>) = default;
  constexpr Result(const Result &other) noexcept(
      cxx::is_nothrow_copy_constructible_v<T>
          &&cxx::is_nothrow_copy_constructible_v<
              E>) requires(!(cxx::is_trivially_copy_constructible_v<T> &&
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
  constexpr Result(Result &&other) noexcept(
      cxx::is_nothrow_move_constructible_v<T>
          &&cxx::is_nothrow_move_constructible_v<
              E>) requires(!(cxx::is_trivially_move_constructible_v<T> &&
                             cxx::is_trivially_move_constructible_v<
                                 E>)&&cxx::is_move_constructible_v<T> &&
                           cxx::is_move_constructible_v<E>)
      : is_ok_flag(other.is_ok_flag) {
    if (is_ok_flag)
      cxx::construct_at(&value, static_cast<T &&>(other.value));
    else
      cxx::construct_at(&error_value, static_cast<E &&>(other.error_value));
  }

  // Assignment between results on the same side assigns that side (or, for
  // a type without assignment, rebuilds it); across sides it destroys the
  // old value and builds the new one. When building throws, the target keeps
  // its old value, so one of T and E must move without throwing.
  constexpr Result &operator=(const Result &) requires(
      cxx::is_trivially_copyable_v<T> &&cxx::is_trivially_copyable_v<E>) =
      default;
  constexpr Result &operator=(const Result &other) noexcept(
      detail::nothrow_assign<
          T, E, const T &,
          const E &>) requires(!(cxx::is_trivially_copyable_v<T> &&
                                 cxx::is_trivially_copyable_v<
                                     E>)&&cxx::is_copy_constructible_v<T> &&
                               cxx::is_copy_constructible_v<E> &&
                               (cxx::is_nothrow_move_constructible_v<T> ||
                                cxx::is_nothrow_move_constructible_v<E>)) {
    if (this != &other) {
      if (other.is_ok_flag)
        assign_side<true>(other.value);
      else
        assign_side<false>(other.error_value);
    }
    return *this;
  }
  constexpr Result &operator=(Result &&) requires(
      cxx::is_trivially_copyable_v<T> &&cxx::is_trivially_copyable_v<E>) =
      default;
  constexpr Result &operator=(Result &&other) noexcept(
      detail::nothrow_assign<
          T, E, T &&,
          E &&>) requires(!(cxx::is_trivially_copyable_v<T> &&
                            cxx::is_trivially_copyable_v<
                                E>)&&cxx::is_move_constructible_v<T> &&
                          cxx::is_move_constructible_v<E> &&
                          (cxx::is_nothrow_move_constructible_v<T> ||
                           cxx::is_nothrow_move_constructible_v<E>)) {
    if (this != &other) {
      if (other.is_ok_flag)
        assign_side<true>(static_cast<T &&>(other.value));
      else
        assign_side<false>(static_cast<E &&>(other.error_value));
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
  // The success value or the error, moved out of an rvalue
  // (`cxx::move(r).take_value()`) or copied from an lvalue when the type is
  // copyable.
  [[nodiscard]] constexpr T
  take_value(const panic::Location &loc = panic::Location::caller()) && {
    VELK_HARDENED_CHECK(is_ok_flag, "`Result::take_value()` on an `Err` value",
                        loc);
    return static_cast<T &&>(value);
  }
  [[nodiscard]] constexpr T
  take_value(const panic::Location &loc = panic::Location::caller()) const & {
    static_assert(
        cxx::is_copy_constructible_v<T>,
        "`take_value` on an lvalue copies, and the value type cannot be "
        "copied: move out of an rvalue, `cxx::move(x).take_value(...)`");
    VELK_HARDENED_CHECK(is_ok_flag, "`Result::take_value()` on an `Err` value",
                        loc);
    return value;
  }
  [[nodiscard]] constexpr E
  take_error(const panic::Location &loc = panic::Location::caller()) && {
    VELK_HARDENED_CHECK(!is_ok_flag, "`Result::take_error()` on an `Ok` value",
                        loc);
    return static_cast<E &&>(error_value);
  }
  [[nodiscard]] constexpr E
  take_error(const panic::Location &loc = panic::Location::caller()) const & {
    static_assert(
        cxx::is_copy_constructible_v<E>,
        "`take_error` on an lvalue copies, and the error type cannot be "
        "copied: move out of an rvalue, `cxx::move(x).take_error(...)`");
    VELK_HARDENED_CHECK(!is_ok_flag, "`Result::take_error()` on an `Ok` value",
                        loc);
    return error_value;
  }

  // The success value, moved out of an rvalue (`cxx::move(r).unwrap()`) or
  // copied from an lvalue when T is copyable. Panics with "called
  // `Result::unwrap()` on an `Err` value: {error:?}" otherwise.
  [[nodiscard]] constexpr T
  unwrap(const panic::Location &loc = panic::Location::caller()) && {
    if (!is_ok_flag)
      fail("called `Result::unwrap()` on an `Err` value", loc);
    return static_cast<T &&>(value);
  }
  [[nodiscard]] constexpr T
  unwrap(const panic::Location &loc = panic::Location::caller()) const & {
    static_assert(cxx::is_copy_constructible_v<T>,
                  "`unwrap` on an lvalue copies, and the value type cannot be "
                  "copied: move out of an rvalue, `cxx::move(x).unwrap(...)`");
    if (!is_ok_flag)
      fail("called `Result::unwrap()` on an `Err` value", loc);
    return value;
  }
  // As unwrap, panicking with "{message}: {error:?}".
  template <usize N>
  [[nodiscard]] constexpr T
  expect(const char (&message)[N],
         const panic::Location &loc = panic::Location::caller()) && {
    if (!is_ok_flag)
      fail(message, loc);
    return static_cast<T &&>(value);
  }
  template <usize N>
  [[nodiscard]] constexpr T
  expect(const char (&message)[N],
         const panic::Location &loc = panic::Location::caller()) const & {
    static_assert(cxx::is_copy_constructible_v<T>,
                  "`expect` on an lvalue copies, and the value type cannot be "
                  "copied: move out of an rvalue, `cxx::move(x).expect(...)`");
    if (!is_ok_flag)
      fail(message, loc);
    return value;
  }
  // The error, moved or copied as unwrap's value is. Panics with "called
  // `Result::unwrap_err()` on an `Ok` value" otherwise.
  [[nodiscard]] constexpr E
  unwrap_err(const panic::Location &loc = panic::Location::caller()) && {
    if (is_ok_flag)
      unwrap_err_failed(loc);
    return static_cast<E &&>(error_value);
  }
  [[nodiscard]] constexpr E
  unwrap_err(const panic::Location &loc = panic::Location::caller()) const & {
    static_assert(
        cxx::is_copy_constructible_v<E>,
        "`unwrap_err` on an lvalue copies, and the error type cannot be "
        "copied: move out of an rvalue, `cxx::move(x).unwrap_err(...)`");
    if (is_ok_flag)
      unwrap_err_failed(loc);
    return error_value;
  }
  // The success value or `fallback`, moved or copied as unwrap's is.
  [[nodiscard]] constexpr T unwrap_or(T fallback) && {
    if (!is_ok_flag)
      return fallback;
    return static_cast<T &&>(value);
  }
  [[nodiscard]] constexpr T unwrap_or(T fallback) const & {
    static_assert(
        cxx::is_copy_constructible_v<T>,
        "`unwrap_or` on an lvalue copies, and the value type cannot be "
        "copied: move out of an rvalue, `cxx::move(x).unwrap_or(...)`");
    if (!is_ok_flag)
      return fallback;
    return value;
  }

  // Combinators. Each calls `f` at most once. The lvalue forms hand `f` the
  // value or error by reference, and copy the side they pass through; the
  // rvalue forms (`cxx::move(r).map(f)`) hand it over as an rvalue and move
  // the other side, after which the result keeps its side, moved from. When
  // `f`, or a copy or move, throws, the result is left as it was (its value
  // possibly moved from) and the exception passes.

  // Ok(f(value)), or the error.
  template <class F>
  requires cxx::is_invocable_v<F, T &> && cxx::is_copy_constructible_v<E>
  [[nodiscard]] constexpr auto map(F &&f) & {
    return map_of(*this, static_cast<F &&>(f));
  }
  template <class F>
  requires cxx::is_invocable_v<F, const T &> && cxx::is_copy_constructible_v<E>
  [[nodiscard]] constexpr auto map(F &&f) const & {
    return map_of(*this, static_cast<F &&>(f));
  }
  template <class F>
  requires cxx::is_invocable_v<F, T &&>
  [[nodiscard]] constexpr auto map(F &&f) && {
    return map_of(static_cast<Result &&>(*this), static_cast<F &&>(f));
  }

  // Err(f(error)), or the value.
  template <class F>
  requires cxx::is_invocable_v<F, E &> && cxx::is_copy_constructible_v<T>
  [[nodiscard]] constexpr auto map_err(F &&f) & {
    return map_err_of(*this, static_cast<F &&>(f));
  }
  template <class F>
  requires cxx::is_invocable_v<F, const E &> && cxx::is_copy_constructible_v<T>
  [[nodiscard]] constexpr auto map_err(F &&f) const & {
    return map_err_of(*this, static_cast<F &&>(f));
  }
  template <class F>
  requires cxx::is_invocable_v<F, E &&>
  [[nodiscard]] constexpr auto map_err(F &&f) && {
    return map_err_of(static_cast<Result &&>(*this), static_cast<F &&>(f));
  }

  // f(value), a result with the same error type, or the error.
  template <class F>
  requires cxx::is_invocable_v<F, T &> && cxx::is_copy_constructible_v<E>
  [[nodiscard]] constexpr auto and_then(F &&f) & {
    return and_then_of(*this, static_cast<F &&>(f));
  }
  template <class F>
  requires cxx::is_invocable_v<F, const T &> && cxx::is_copy_constructible_v<E>
  [[nodiscard]] constexpr auto and_then(F &&f) const & {
    return and_then_of(*this, static_cast<F &&>(f));
  }
  template <class F>
  requires cxx::is_invocable_v<F, T &&>
  [[nodiscard]] constexpr auto and_then(F &&f) && {
    return and_then_of(static_cast<Result &&>(*this), static_cast<F &&>(f));
  }

  // f(error), a result with the same value type, or the value.
  template <class F>
  requires cxx::is_invocable_v<F, E &> && cxx::is_copy_constructible_v<T>
  [[nodiscard]] constexpr auto or_else(F &&f) & {
    return or_else_of(*this, static_cast<F &&>(f));
  }
  template <class F>
  requires cxx::is_invocable_v<F, const E &> && cxx::is_copy_constructible_v<T>
  [[nodiscard]] constexpr auto or_else(F &&f) const & {
    return or_else_of(*this, static_cast<F &&>(f));
  }
  template <class F>
  requires cxx::is_invocable_v<F, E &&>
  [[nodiscard]] constexpr auto or_else(F &&f) && {
    return or_else_of(static_cast<Result &&>(*this), static_cast<F &&>(f));
  }

  // The value, moved or copied as unwrap's is, or f(error).
  template <class F>
  requires cxx::is_invocable_v<F, const E &> && cxx::is_copy_constructible_v<T>
  [[nodiscard]] constexpr T unwrap_or_else(F &&f) const & {
    if (is_ok_flag)
      return value;
    return static_cast<F &&>(f)(error_value);
  }
  template <class F>
  requires cxx::is_invocable_v<F, E &&>
  [[nodiscard]] constexpr T unwrap_or_else(F &&f) && {
    if (is_ok_flag)
      return static_cast<T &&>(value);
    return static_cast<F &&>(f)(static_cast<E &&>(error_value));
  }

  // Whether this is Ok and f(value) holds; whether it is Err and f(error)
  // holds.
  template <class F>
  requires cxx::is_invocable_v<F, const T &>
  [[nodiscard]] constexpr bool is_ok_and(F &&f) const & {
    return is_ok_flag && static_cast<bool>(static_cast<F &&>(f)(value));
  }
  template <class F>
  requires cxx::is_invocable_v<F, T &&>
  [[nodiscard]] constexpr bool is_ok_and(F &&f) && {
    return is_ok_flag &&
           static_cast<bool>(static_cast<F &&>(f)(static_cast<T &&>(value)));
  }
  template <class F>
  requires cxx::is_invocable_v<F, const E &>
  [[nodiscard]] constexpr bool is_err_and(F &&f) const & {
    return !is_ok_flag && static_cast<bool>(static_cast<F &&>(f)(error_value));
  }
  template <class F>
  requires cxx::is_invocable_v<F, E &&>
  [[nodiscard]] constexpr bool is_err_and(F &&f) && {
    return !is_ok_flag && static_cast<bool>(static_cast<F &&>(f)(
                              static_cast<E &&>(error_value)));
  }

private:
  // The combinators over the three kinds of this result: `Self` is Result&,
  // const Result& or Result&&, and the value or error reaches `f` (or the
  // new result) as the same kind.
  template <class Self, class F>
  static constexpr auto map_of(Self &&self, F &&f) {
    using Arg = decltype((static_cast<Self &&>(self).value));
    using R = cxx::invoke_result_t<F, Arg>;
    static_assert(!cxx::is_void_v<R>, "`map` wants a callable with a result");
    using Out = Result<cxx::remove_cvref_t<R>, E>;
    if (self.is_ok_flag)
      return Out(detail::OkCall{}, static_cast<F &&>(f),
                 static_cast<Self &&>(self).value);
    return Out(result::Err(static_cast<Self &&>(self).error_value));
  }
  template <class Self, class F>
  static constexpr auto map_err_of(Self &&self, F &&f) {
    using Arg = decltype((static_cast<Self &&>(self).error_value));
    using R = cxx::invoke_result_t<F, Arg>;
    static_assert(!cxx::is_void_v<R>,
                  "`map_err` wants a callable with a result");
    using Out = Result<T, cxx::remove_cvref_t<R>>;
    if (!self.is_ok_flag)
      return Out(detail::ErrCall{}, static_cast<F &&>(f),
                 static_cast<Self &&>(self).error_value);
    return Out(result::Ok(static_cast<Self &&>(self).value));
  }
  template <class Self, class F>
  static constexpr auto and_then_of(Self &&self, F &&f) {
    using Arg = decltype((static_cast<Self &&>(self).value));
    using Out = cxx::remove_cvref_t<cxx::invoke_result_t<F, Arg>>;
    static_assert(detail::IsResult<Out>::value &&
                      cxx::is_same_v<typename Out::ErrorType, E>,
                  "`and_then` wants a callable returning a Result with the "
                  "same error type");
    if (self.is_ok_flag)
      return static_cast<F &&>(f)(static_cast<Self &&>(self).value);
    return Out(result::Err(static_cast<Self &&>(self).error_value));
  }
  template <class Self, class F>
  static constexpr auto or_else_of(Self &&self, F &&f) {
    using Arg = decltype((static_cast<Self &&>(self).error_value));
    using Out = cxx::remove_cvref_t<cxx::invoke_result_t<F, Arg>>;
    static_assert(detail::IsResult<Out>::value &&
                      cxx::is_same_v<typename Out::ValueType, T>,
                  "`or_else` wants a callable returning a Result with the "
                  "same value type");
    if (!self.is_ok_flag)
      return static_cast<F &&>(f)(static_cast<Self &&>(self).error_value);
    return Out(result::Ok(static_cast<Self &&>(self).value));
  }

  template <usize N>
  [[noreturn]] void fail(const char (&message)[N],
                         const panic::Location &loc) const {
    result::unwrap_failed(message, N - 1, &error_value,
                          detail::ErrorDebug<E>::fn, loc);
  }
  [[noreturn]] static void unwrap_err_failed(const panic::Location &loc) {
    result::unwrap_failed("called `Result::unwrap_err()` on an `Ok` value",
                          nullptr, nullptr, loc);
  }

  // Makes this result hold `source` on the side `ok` (the flag names the
  // side whose value is alive at every point, also when building throws).
  template <bool OK, class Source> constexpr void assign_side(Source &&source) {
    using New = cxx::conditional_t<OK, T, E>;
    using Old = cxx::conditional_t<OK, E, T>;
    New *new_slot = slot<New>();
    if (is_ok_flag == OK) {
      if constexpr (cxx::is_assignable_v<New &, Source &&>) {
        *new_slot = static_cast<Source &&>(source);
      } else {
        rebuild<New, New>(new_slot, new_slot, static_cast<Source &&>(source));
      }
      return;
    }
    rebuild<New, Old>(new_slot, slot<Old>(), static_cast<Source &&>(source));
    is_ok_flag = OK;
  }

  // Destroys *old and builds a New from `source` in its place, keeping *old
  // intact when building throws.
  template <class New, class Old, class Source>
  static constexpr void rebuild(New *new_slot, Old *old, Source &&source) {
    if constexpr (cxx::is_nothrow_constructible_v<New, Source &&>) {
      cxx::destroy_at(old);
      cxx::construct_at(new_slot, static_cast<Source &&>(source));
    } else if constexpr (cxx::is_nothrow_move_constructible_v<New>) {
      New built(static_cast<Source &&>(source));
      cxx::destroy_at(old);
      cxx::construct_at(new_slot, static_cast<New &&>(built));
    } else {
      static_assert(cxx::is_nothrow_move_constructible_v<Old>);
      Old saved(static_cast<Old &&>(*old));
      cxx::destroy_at(old);
      detail::Restore<Old> restore{old, &saved};
      cxx::construct_at(new_slot, static_cast<Source &&>(source));
      restore.saved = nullptr;
    }
  }

  template <class U> constexpr U *slot() {
    if constexpr (cxx::is_same_v<U, T>)
      return &value;
    else
      return &error_value;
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
  static constexpr bool TRIVIALLY_RELOCATABLE = TriviallyRelocatable<E>;

  constexpr Result(OkValue<Unit> &&) { ZeroNiche<E>::set_zero(&error_value); }
  template <class G>
  requires cxx::is_constructible_v<E, G &&>
  constexpr Result(ErrValue<G> &&err)
      : error_value(static_cast<G &&>(err.value)) {}
  // Ok after f(a...) returns its Unit, or Err(f(a...)) built in place; for
  // the combinators.
  template <class F, class... A>
  constexpr Result(detail::OkCall, F &&f, A &&...a) {
    (void)Unit(static_cast<F &&>(f)(static_cast<A &&>(a)...));
    ZeroNiche<E>::set_zero(&error_value);
  }
  template <class F, class... A>
  constexpr Result(detail::ErrCall, F &&f, A &&...a)
      : error_value(static_cast<F &&>(f)(static_cast<A &&>(a)...)) {}
  constexpr Result(const Result &other) noexcept(
      cxx::is_nothrow_copy_constructible_v<E>) requires
      cxx::is_copy_constructible_v<E> {
    if (other.is_ok())
      ZeroNiche<E>::set_zero(&error_value);
    else
      cxx::construct_at(&error_value, other.error_value);
  }
  // A moved-from result keeps reporting an error: the moved-from E is
  // replaced by the trait's moved-from word.
  constexpr Result(Result &&other) noexcept {
    if (other.is_ok()) {
      ZeroNiche<E>::set_zero(&error_value);
    } else {
      cxx::construct_at(&error_value, static_cast<E &&>(other.error_value));
      other.mark_moved_from();
    }
  }
  constexpr Result &operator=(const Result &other) noexcept(
      cxx::is_nothrow_copy_constructible_v<E>) requires
      cxx::is_copy_constructible_v<E> {
    if (this != &other) {
      if (other.is_ok()) {
        this->~Result();
        ZeroNiche<E>::set_zero(&error_value);
      } else {
        // Copy first, so that a throwing copy leaves this result as it was.
        E copy(other.error_value);
        this->~Result();
        cxx::construct_at(&error_value, static_cast<E &&>(copy));
      }
    }
    return *this;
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
  // The error, moved out of an rvalue (which keeps reporting an error, see
  // the move constructor) or copied from an lvalue when E is copyable.
  [[nodiscard]] constexpr E
  take_error(const panic::Location &loc = panic::Location::caller()) && {
    VELK_HARDENED_CHECK(is_err(), "`Result::take_error()` on an `Ok` value",
                        loc);
    E out(static_cast<E &&>(error_value));
    mark_moved_from();
    return out;
  }
  [[nodiscard]] constexpr E
  take_error(const panic::Location &loc = panic::Location::caller()) const & {
    static_assert(
        cxx::is_copy_constructible_v<E>,
        "`take_error` on an lvalue copies, and the error type cannot be "
        "copied: move out of an rvalue, `cxx::move(x).take_error(...)`");
    VELK_HARDENED_CHECK(is_err(), "`Result::take_error()` on an `Ok` value",
                        loc);
    return error_value;
  }
  constexpr Unit
  unwrap(const panic::Location &loc = panic::Location::caller()) const {
    if (is_err())
      result::unwrap_failed("called `Result::unwrap()` on an `Err` value",
                            &error_value, detail::ErrorDebug<E>::fn, loc);
    return Unit{};
  }
  template <usize N>
  constexpr Unit
  expect(const char (&message)[N],
         const panic::Location &loc = panic::Location::caller()) const {
    if (is_err())
      result::unwrap_failed(message, N - 1, &error_value,
                            detail::ErrorDebug<E>::fn, loc);
    return Unit{};
  }
  [[nodiscard]] constexpr E
  unwrap_err(const panic::Location &loc = panic::Location::caller()) && {
    if (is_ok())
      unwrap_err_failed(loc);
    E out(static_cast<E &&>(error_value));
    mark_moved_from();
    return out;
  }
  [[nodiscard]] constexpr E
  unwrap_err(const panic::Location &loc = panic::Location::caller()) const & {
    static_assert(
        cxx::is_copy_constructible_v<E>,
        "`unwrap_err` on an lvalue copies, and the error type cannot be "
        "copied: move out of an rvalue, `cxx::move(x).unwrap_err(...)`");
    if (is_ok())
      unwrap_err_failed(loc);
    return error_value;
  }

  // Combinators. Each calls `f` at most once; the value is the Unit, passed
  // to `f` as one. The lvalue forms hand `f` the error by reference and copy
  // it where it passes through; the rvalue forms move the error out first
  // (the result keeps reporting an error, see the move constructor) and
  // hand that to `f` or to the new result. When `f` or a copy throws, the
  // exception passes and the result stays valid, an error if it was one.

  // Ok(f(Unit)), or the error.
  template <class F>
  requires cxx::is_invocable_v<F, Unit> && cxx::is_copy_constructible_v<E>
  [[nodiscard]] constexpr auto map(F &&f) const & {
    using Out = Result<cxx::remove_cvref_t<cxx::invoke_result_t<F, Unit>>, E>;
    if (is_ok())
      return Out(detail::OkCall{}, static_cast<F &&>(f), Unit{});
    return Out(result::Err(error_value));
  }
  template <class F>
  requires cxx::is_invocable_v<F, Unit>
  [[nodiscard]] constexpr auto map(F &&f) && {
    using Out = Result<cxx::remove_cvref_t<cxx::invoke_result_t<F, Unit>>, E>;
    if (is_ok())
      return Out(detail::OkCall{}, static_cast<F &&>(f), Unit{});
    return Out(result::Err(static_cast<Result &&>(*this).take_error()));
  }

  // Err(f(error)), or Ok.
  template <class F>
  requires cxx::is_invocable_v<F, const E &>
  [[nodiscard]] constexpr auto map_err(F &&f) const & {
    using Out =
        Result<Unit, cxx::remove_cvref_t<cxx::invoke_result_t<F, const E &>>>;
    if (is_ok())
      return Out(result::Ok());
    return Out(detail::ErrCall{}, static_cast<F &&>(f), error_value);
  }
  template <class F>
  requires cxx::is_invocable_v<F, E &&>
  [[nodiscard]] constexpr auto map_err(F &&f) && {
    using Out =
        Result<Unit, cxx::remove_cvref_t<cxx::invoke_result_t<F, E &&>>>;
    if (is_ok())
      return Out(result::Ok());
    E taken = static_cast<Result &&>(*this).take_error();
    return Out(detail::ErrCall{}, static_cast<F &&>(f),
               static_cast<E &&>(taken));
  }

  // f(Unit), a result with the same error type, or the error.
  template <class F>
  requires cxx::is_invocable_v<F, Unit> && cxx::is_copy_constructible_v<E>
  [[nodiscard]] constexpr auto and_then(F &&f) const & {
    using Out = cxx::remove_cvref_t<cxx::invoke_result_t<F, Unit>>;
    static_assert(detail::IsResult<Out>::value &&
                      cxx::is_same_v<typename Out::ErrorType, E>,
                  "`and_then` wants a callable returning a Result with the "
                  "same error type");
    if (is_ok())
      return static_cast<F &&>(f)(Unit{});
    return Out(result::Err(error_value));
  }
  template <class F>
  requires cxx::is_invocable_v<F, Unit>
  [[nodiscard]] constexpr auto and_then(F &&f) && {
    using Out = cxx::remove_cvref_t<cxx::invoke_result_t<F, Unit>>;
    static_assert(detail::IsResult<Out>::value &&
                      cxx::is_same_v<typename Out::ErrorType, E>,
                  "`and_then` wants a callable returning a Result with the "
                  "same error type");
    if (is_ok())
      return static_cast<F &&>(f)(Unit{});
    return Out(result::Err(static_cast<Result &&>(*this).take_error()));
  }

  // f(error), a result with the value type Unit, or Ok.
  template <class F>
  requires cxx::is_invocable_v<F, const E &>
  [[nodiscard]] constexpr auto or_else(F &&f) const & {
    using Out = cxx::remove_cvref_t<cxx::invoke_result_t<F, const E &>>;
    static_assert(detail::IsResult<Out>::value &&
                      cxx::is_same_v<typename Out::ValueType, Unit>,
                  "`or_else` wants a callable returning a Result with the "
                  "same value type");
    if (is_ok())
      return Out(result::Ok());
    return static_cast<F &&>(f)(error_value);
  }
  template <class F>
  requires cxx::is_invocable_v<F, E &&>
  [[nodiscard]] constexpr auto or_else(F &&f) && {
    using Out = cxx::remove_cvref_t<cxx::invoke_result_t<F, E &&>>;
    static_assert(detail::IsResult<Out>::value &&
                      cxx::is_same_v<typename Out::ValueType, Unit>,
                  "`or_else` wants a callable returning a Result with the "
                  "same value type");
    if (is_ok())
      return Out(result::Ok());
    E taken = static_cast<Result &&>(*this).take_error();
    return static_cast<F &&>(f)(static_cast<E &&>(taken));
  }

  // Unit, after f(error) when this is Err; `f` returns Unit.
  template <class F>
  requires cxx::is_invocable_v<F, const E &>
  constexpr Unit unwrap_or_else(F &&f) const & {
    if (is_err())
      return Unit(static_cast<F &&>(f)(error_value));
    return Unit{};
  }
  template <class F>
  requires cxx::is_invocable_v<F, E &&>
  constexpr Unit unwrap_or_else(F &&f) && {
    if (is_ok())
      return Unit{};
    E taken = static_cast<Result &&>(*this).take_error();
    return Unit(static_cast<F &&>(f)(static_cast<E &&>(taken)));
  }

  // Whether this is Ok and f(Unit) holds; whether it is Err and f(error)
  // holds.
  template <class F>
  requires cxx::is_invocable_v<F, Unit>
  [[nodiscard]] constexpr bool is_ok_and(F &&f) const {
    return is_ok() && static_cast<bool>(static_cast<F &&>(f)(Unit{}));
  }
  template <class F>
  requires cxx::is_invocable_v<F, const E &>
  [[nodiscard]] constexpr bool is_err_and(F &&f) const & {
    return is_err() && static_cast<bool>(static_cast<F &&>(f)(error_value));
  }
  template <class F>
  requires cxx::is_invocable_v<F, E &&>
  [[nodiscard]] constexpr bool is_err_and(F &&f) && {
    if (is_ok())
      return false;
    E taken = static_cast<Result &&>(*this).take_error();
    return static_cast<bool>(static_cast<F &&>(f)(static_cast<E &&>(taken)));
  }

private:
  static_assert(cxx::is_nothrow_move_constructible_v<E>,
                "an error type with a zero niche moves without throwing");

  [[noreturn]] static void unwrap_err_failed(const panic::Location &loc) {
    result::unwrap_failed("called `Result::unwrap_err()` on an `Ok` value",
                          nullptr, nullptr, loc);
  }
  // Replaces the moved-from error by the trait's moved-from word, which is
  // non-zero (an error) and owns nothing.
  constexpr void mark_moved_from() {
    cxx::destroy_at(&error_value);
    ZeroNiche<E>::set_moved_from(&error_value);
  }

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
      return ::velk::Err(                                                      \
          static_cast<decltype(velk_try_result) &&>(velk_try_result)           \
              .take_error());                                                  \
  } while (0)

// `VELK_TRY_ASSIGN(T x, expr)`: declares or assigns x from the success value
// of expr, or returns its error from the enclosing function.
#define VELK_TRY_ASSIGN(lhs, expr)                                             \
  VELK_TRY_ASSIGN_IMPL(VELK_CONCAT(velk_try_tmp_, __LINE__), lhs, expr)
#define VELK_TRY_ASSIGN_IMPL(tmp, lhs, expr)                                   \
  auto tmp = (expr);                                                           \
  if (tmp.is_err())                                                            \
    return ::velk::Err(static_cast<decltype(tmp) &&>(tmp).take_error());       \
  lhs = static_cast<decltype(tmp) &&>(tmp).take_value()
