// An optional value: `Option<T>` holds either a T (`Some`) or nothing
// (`None`). `Option<T&>` is one pointer.
//
//   Option<u32> parse_digit(u8 b) {
//     if (b < '0' || b > '9') return None;
//     return Some(static_cast<u32>(b - '0'));
//   }
//   u32 d = parse_digit(c).unwrap_or(0);
//   Option<u32> twice = parse_digit(c).map([](u32 v) { return 2 * v; });
//   Result<u32, Unit> r = parse_digit(c).ok_or(Unit{});
#pragma once

#include "core/src/cxx/construct_at.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/macros/hardened.h"
#include "core/src/marker/relocate.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/result.h"

namespace velk::core::option {

struct NoneType {
  explicit constexpr NoneType(int) {}
};
inline constexpr NoneType None{0};

// Panics with "called `Option::unwrap()` on a `None` value".
[[noreturn]] VELK_EXPORT void unwrap_failed(const panic::Location &location);
// Panics with `message` as the whole panic message.
[[noreturn]] VELK_EXPORT void expect_failed(const char *message, usize length,
                                            const panic::Location &location);

template <class T> class [[nodiscard]] Option;

template <class T> struct SomeValue { T value; };

namespace detail {
template <class T> struct IsOption : cxx::false_type {};
template <class T> struct IsOption<Option<T>> : cxx::true_type {};

// The tag of the constructor that builds the value from a call's result in
// place, so that a combinator moves nothing it does not have to.
struct FromCall {
  explicit FromCall() = default;
};

// The option a call returning R makes: an lvalue reference is borrowed,
// anything else held by value.
template <class R>
using OptionOf = Option<cxx::conditional_t<cxx::is_lvalue_reference_v<R>, R,
                                           cxx::remove_cvref_t<R>>>;

// Some of the result of f(a...), built in place.
template <class R, class F, class... A>
constexpr OptionOf<R> some_of_call(F &&f, A &&...a);
} // namespace detail

template <class T> class [[nodiscard]] Option {
  static_assert(!cxx::is_reference_v<T> && !cxx::is_array_v<T>);

public:
  using ValueType = T;
  // A value and a flag, no pointer into itself: relocatable as T is.
  static constexpr bool TRIVIALLY_RELOCATABLE = TriviallyRelocatable<T>;

  constexpr Option() : empty(), present(false) {}
  constexpr Option(NoneType) : empty(), present(false) {}
  template <class U>
  requires cxx::is_constructible_v<T, U &&>
  constexpr Option(SomeValue<U> &&some)
      : value(static_cast<U &&>(some.value)), present(true) {}
  // Some of f(a...), built in place; for the combinators.
  template <class F, class... A>
  constexpr Option(detail::FromCall, F &&f, A &&...a)
      : value(static_cast<F &&>(f)(static_cast<A &&>(a)...)), present(true) {}

  // Copies and moves are trivial when T's are, and `noexcept` exactly when
  // T's are. Moving from an Option leaves it None (or, for a trivially
  // movable T, holding the same value). An assignment that throws while
  // constructing the new value leaves the target None.
  constexpr Option(
      const Option &other) requires cxx::is_trivially_copy_constructible_v<T>
  = default;
  constexpr Option(const Option &other) noexcept(
      cxx::is_nothrow_copy_constructible_v<
          T>) requires(!cxx::is_trivially_copy_constructible_v<T> &&
                       cxx::is_copy_constructible_v<T>)
      : empty(), present(false) {
    if (other.present)
      construct(other.value);
  }
  constexpr Option(
      Option &&other) requires cxx::is_trivially_move_constructible_v<T>
  = default;
  constexpr Option(Option &&other) noexcept(
      cxx::is_nothrow_move_constructible_v<
          T>) requires(!cxx::is_trivially_move_constructible_v<T> &&
                       cxx::is_move_constructible_v<T>)
      : empty(), present(false) {
    if (other.present) {
      construct(static_cast<T &&>(other.value));
      other.reset();
    }
  }

  constexpr Option &operator=(
      const Option &other) requires cxx::is_trivially_copy_assignable_v<T> &&
      cxx::is_trivially_copy_constructible_v<T> &&
      cxx::is_trivially_destructible_v<T>
  = default;
  constexpr Option &operator=(const Option &other) noexcept(
      cxx::is_nothrow_copy_constructible_v<
          T>) requires(!(cxx::is_trivially_copy_assignable_v<T> &&
                         cxx::is_trivially_copy_constructible_v<T> &&
                         cxx::is_trivially_destructible_v<
                             T>)&&cxx::is_copy_constructible_v<T>) {
    if (this != &other) {
      reset();
      if (other.present)
        construct(other.value);
    }
    return *this;
  }
  constexpr Option &
  operator=(Option &&other) requires cxx::is_trivially_move_assignable_v<T> &&
      cxx::is_trivially_move_constructible_v<T> &&
      cxx::is_trivially_destructible_v<T>
  = default;
  constexpr Option &operator=(Option &&other) noexcept(
      cxx::is_nothrow_move_constructible_v<
          T>) requires(!(cxx::is_trivially_move_assignable_v<T> &&
                         cxx::is_trivially_move_constructible_v<T> &&
                         cxx::is_trivially_destructible_v<
                             T>)&&cxx::is_move_constructible_v<T>) {
    if (this != &other) {
      reset();
      if (other.present) {
        construct(static_cast<T &&>(other.value));
        other.reset();
      }
    }
    return *this;
  }

  constexpr ~Option() requires cxx::is_trivially_destructible_v<T>
  = default;
  constexpr ~Option() requires(!cxx::is_trivially_destructible_v<T>) {
    reset();
  }

  [[nodiscard]] constexpr bool is_some() const { return present; }
  [[nodiscard]] constexpr bool is_none() const { return !present; }
  constexpr explicit operator bool() const { return present; }

  // The held value, borrowed. Panics when there is none. Not on a temporary,
  // whose value would not outlive the call.
  [[nodiscard]] constexpr T &
  unwrap_ref(const panic::Location &loc = panic::Location::caller()) & {
    if (!present)
      unwrap_failed(loc);
    return value;
  }
  [[nodiscard]] constexpr const T &
  unwrap_ref(const panic::Location &loc = panic::Location::caller()) const & {
    if (!present)
      unwrap_failed(loc);
    return value;
  }
  void unwrap_ref(
      const panic::Location &loc = panic::Location::caller()) const && = delete;

  // The held value, moved out of an rvalue (`cxx::move(o).unwrap()`), which
  // is left None; on an lvalue, a copy, and only for a copyable T. Panics
  // when there is none.
  [[nodiscard]] constexpr T
  unwrap(const panic::Location &loc = panic::Location::caller()) && {
    if (!present)
      unwrap_failed(loc);
    return move_out();
  }
  [[nodiscard]] constexpr T
  unwrap(const panic::Location &loc = panic::Location::caller()) const & {
    static_assert(cxx::is_copy_constructible_v<T>,
                  "`unwrap` on an lvalue copies, and the value type cannot be "
                  "copied: move out of an rvalue, `cxx::move(x).unwrap(...)`");
    if (!present)
      unwrap_failed(loc);
    return value;
  }
  // As unwrap, panicking with `message` as the whole panic message.
  template <usize N>
  [[nodiscard]] constexpr T
  expect(const char (&message)[N],
         const panic::Location &loc = panic::Location::caller()) && {
    if (!present)
      expect_failed(message, N - 1, loc);
    return move_out();
  }
  template <usize N>
  [[nodiscard]] constexpr T
  expect(const char (&message)[N],
         const panic::Location &loc = panic::Location::caller()) const & {
    static_assert(cxx::is_copy_constructible_v<T>,
                  "`expect` on an lvalue copies, and the value type cannot be "
                  "copied: move out of an rvalue, `cxx::move(x).expect(...)`");
    if (!present)
      expect_failed(message, N - 1, loc);
    return value;
  }
  // The held value or `fallback`, moved or copied as unwrap is.
  [[nodiscard]] constexpr T unwrap_or(T fallback) && {
    if (!present)
      return fallback;
    return move_out();
  }
  [[nodiscard]] constexpr T unwrap_or(T fallback) const & {
    static_assert(
        cxx::is_copy_constructible_v<T>,
        "`unwrap_or` on an lvalue copies, and the value type cannot be "
        "copied: move out of an rvalue, `cxx::move(x).unwrap_or(...)`");
    if (!present)
      return fallback;
    return value;
  }

  // Combinators. Each calls `f` at most once. The lvalue forms hand `f` the
  // value by reference and copy what they return of it; the rvalue forms
  // (`cxx::move(o).map(f)`) hand it to `f` or to the new result as an
  // rvalue, after which the option still holds it, moved from if it was
  // taken, except `or_else` and `unwrap_or_else`, which move it out as
  // `unwrap` does and leave None. When `f`, or a copy or move of the value,
  // throws, the option is left as it was (its value possibly moved from)
  // and the exception passes.

  // Some(f(value)), or None. A call returning an lvalue reference gives an
  // `Option<U&>` borrowing it.
  template <class F>
  requires cxx::is_invocable_v<F, T &>
  [[nodiscard]] constexpr auto map(F &&f) & {
    return map_of(*this, static_cast<F &&>(f));
  }
  template <class F>
  requires cxx::is_invocable_v<F, const T &>
  [[nodiscard]] constexpr auto map(F &&f) const & {
    return map_of(*this, static_cast<F &&>(f));
  }
  template <class F>
  requires cxx::is_invocable_v<F, T &&>
  [[nodiscard]] constexpr auto map(F &&f) && {
    return map_of(static_cast<Option &&>(*this), static_cast<F &&>(f));
  }

  // f(value), an option itself, or None.
  template <class F>
  requires cxx::is_invocable_v<F, T &>
  [[nodiscard]] constexpr auto and_then(F &&f) & {
    return and_then_of(*this, static_cast<F &&>(f));
  }
  template <class F>
  requires cxx::is_invocable_v<F, const T &>
  [[nodiscard]] constexpr auto and_then(F &&f) const & {
    return and_then_of(*this, static_cast<F &&>(f));
  }
  template <class F>
  requires cxx::is_invocable_v<F, T &&>
  [[nodiscard]] constexpr auto and_then(F &&f) && {
    return and_then_of(static_cast<Option &&>(*this), static_cast<F &&>(f));
  }

  // This option (copied, or moved out of an rvalue, which is left None), or
  // f() when it is None.
  template <class F>
  requires cxx::is_invocable_v<F> && cxx::is_copy_constructible_v<T>
  [[nodiscard]] constexpr Option or_else(F &&f) const & {
    static_assert(
        cxx::is_same_v<cxx::remove_cvref_t<cxx::invoke_result_t<F>>, Option>,
        "`or_else` wants a callable returning the same Option type");
    if (present)
      return *this;
    return static_cast<F &&>(f)();
  }
  template <class F>
  requires cxx::is_invocable_v<F>
  [[nodiscard]] constexpr Option or_else(F &&f) && {
    static_assert(
        cxx::is_same_v<cxx::remove_cvref_t<cxx::invoke_result_t<F>>, Option>,
        "`or_else` wants a callable returning the same Option type");
    if (present)
      return static_cast<Option &&>(*this);
    return static_cast<F &&>(f)();
  }

  // Ok(value) (copied, or moved out of an rvalue), or Err(error).
  template <class G>
  requires cxx::is_copy_constructible_v<T>
  [[nodiscard]] constexpr result::Result<T, cxx::remove_cvref_t<G>>
  ok_or(G &&error) const & {
    if (present)
      return result::Ok(value);
    return result::Err(static_cast<G &&>(error));
  }
  template <class G>
  [[nodiscard]] constexpr result::Result<T, cxx::remove_cvref_t<G>>
  ok_or(G &&error) && {
    if (present)
      return result::Ok(static_cast<T &&>(value));
    return result::Err(static_cast<G &&>(error));
  }
  // Ok(value) as ok_or, or Err(f()), the error built only when needed.
  template <class F>
  requires cxx::is_invocable_v<F> && cxx::is_copy_constructible_v<T>
  [[nodiscard]] constexpr auto ok_or_else(F &&f) const & {
    using Out = result::Result<T, cxx::remove_cvref_t<cxx::invoke_result_t<F>>>;
    if (present)
      return Out(result::Ok(value));
    return Out(result::detail::ErrCall{}, static_cast<F &&>(f));
  }
  template <class F>
  requires cxx::is_invocable_v<F>
  [[nodiscard]] constexpr auto ok_or_else(F &&f) && {
    using Out = result::Result<T, cxx::remove_cvref_t<cxx::invoke_result_t<F>>>;
    if (present)
      return Out(result::Ok(static_cast<T &&>(value)));
    return Out(result::detail::ErrCall{}, static_cast<F &&>(f));
  }

  // The held value, moved or copied as unwrap is, or f() when there is none.
  template <class F>
  requires cxx::is_invocable_v<F> && cxx::is_copy_constructible_v<T>
  [[nodiscard]] constexpr T unwrap_or_else(F &&f) const & {
    if (present)
      return value;
    return static_cast<F &&>(f)();
  }
  template <class F>
  requires cxx::is_invocable_v<F>
  [[nodiscard]] constexpr T unwrap_or_else(F &&f) && {
    if (present)
      return move_out();
    return static_cast<F &&>(f)();
  }

  // Whether a value is present and f(value) holds.
  template <class F>
  requires cxx::is_invocable_v<F, const T &>
  [[nodiscard]] constexpr bool is_some_and(F &&f) const & {
    return present && static_cast<bool>(static_cast<F &&>(f)(value));
  }
  template <class F>
  requires cxx::is_invocable_v<F, T &&>
  [[nodiscard]] constexpr bool is_some_and(F &&f) && {
    return present &&
           static_cast<bool>(static_cast<F &&>(f)(static_cast<T &&>(value)));
  }

  // Unchecked access; the caller knows a value is present (checked in the
  // checked tier).
  constexpr T &operator*() & {
    VELK_HARDENED_CHECK(present, "`Option::operator*` on a `None` value",
                        panic::Location::caller());
    return value;
  }
  constexpr const T &operator*() const & {
    VELK_HARDENED_CHECK(present, "`Option::operator*` on a `None` value",
                        panic::Location::caller());
    return value;
  }
  constexpr T *operator->() {
    VELK_HARDENED_CHECK(present, "`Option::operator->` on a `None` value",
                        panic::Location::caller());
    return &value;
  }
  constexpr const T *operator->() const {
    VELK_HARDENED_CHECK(present, "`Option::operator->` on a `None` value",
                        panic::Location::caller());
    return &value;
  }

  // Pointer to the value, or null.
  [[nodiscard]] constexpr T *as_ptr() { return present ? &value : nullptr; }
  [[nodiscard]] constexpr const T *as_ptr() const {
    return present ? &value : nullptr;
  }

  // Moves the value out, leaving None.
  constexpr Option take() {
    Option out(static_cast<Option &&>(*this));
    reset();
    return out;
  }

  // Stores a new value, dropping the old one, and returns a reference to it.
  template <class... Args> constexpr T &emplace(Args &&...args) {
    reset();
    return construct(static_cast<Args &&>(args)...);
  }
  constexpr T &insert(T v) { return emplace(static_cast<T &&>(v)); }

  // Drops the value, if any.
  constexpr void reset() {
    if (present) {
      present = false;
      if constexpr (!cxx::is_trivially_destructible_v<T>)
        value.~T();
    }
  }

  friend constexpr bool operator==(const Option &a, const Option &b) requires
      requires(const T &x) {
    x == x;
  }
  {
    if (a.present != b.present)
      return false;
    return !a.present || a.value == b.value;
  }
  friend constexpr bool operator==(const Option &a, NoneType) {
    return !a.present;
  }

private:
  // The combinators over the three kinds of this option: `Self` is Option&,
  // const Option& or Option&&, and the value reaches `f` as the same kind.
  template <class Self, class F>
  static constexpr auto map_of(Self &&self, F &&f) {
    using Arg = decltype((static_cast<Self &&>(self).value));
    using R = cxx::invoke_result_t<F, Arg>;
    static_assert(!cxx::is_void_v<R>, "`map` wants a callable with a result");
    using Out = detail::OptionOf<R>;
    if (!self.present)
      return Out(None);
    return detail::some_of_call<R>(static_cast<F &&>(f),
                                   static_cast<Self &&>(self).value);
  }
  template <class Self, class F>
  static constexpr auto and_then_of(Self &&self, F &&f) {
    using Arg = decltype((static_cast<Self &&>(self).value));
    using Out = cxx::remove_cvref_t<cxx::invoke_result_t<F, Arg>>;
    static_assert(detail::IsOption<Out>::value,
                  "`and_then` wants a callable returning an Option");
    if (!self.present)
      return Out(None);
    return static_cast<F &&>(f)(static_cast<Self &&>(self).value);
  }

  // Builds the value in an Option that holds none; stays None if that
  // throws.
  template <class... Args> constexpr T &construct(Args &&...args) {
    cxx::construct_at(&value, static_cast<Args &&>(args)...);
    present = true;
    return value;
  }
  // The value, moved out; leaves None.
  constexpr T move_out() {
    T out(static_cast<T &&>(value));
    reset();
    return out;
  }

  struct Empty {};
  union {
    Empty empty;
    T value;
  };
  bool present;
};

// `Option<T&>`: one pointer, null meaning None.
template <class T> class [[nodiscard]] Option<T &> {
public:
  constexpr Option() : ptr(nullptr) {}
  constexpr Option(NoneType) : ptr(nullptr) {}
  template <class U>
  requires cxx::is_convertible_v<U *, T *>
  constexpr Option(SomeValue<U &> &&some) : ptr(&some.value) {}

  [[nodiscard]] constexpr bool is_some() const { return ptr != nullptr; }
  [[nodiscard]] constexpr bool is_none() const { return ptr == nullptr; }
  constexpr explicit operator bool() const { return ptr != nullptr; }
  [[nodiscard]] constexpr T &
  unwrap(const panic::Location &loc = panic::Location::caller()) const {
    if (ptr == nullptr)
      unwrap_failed(loc);
    return *ptr;
  }
  constexpr T &operator*() const {
    VELK_HARDENED_CHECK(ptr != nullptr, "`Option::operator*` on a `None` value",
                        panic::Location::caller());
    return *ptr;
  }
  constexpr T *operator->() const {
    VELK_HARDENED_CHECK(ptr != nullptr,
                        "`Option::operator->` on a `None` value",
                        panic::Location::caller());
    return ptr;
  }
  [[nodiscard]] constexpr T *as_ptr() const { return ptr; }
  friend constexpr bool operator==(const Option &a, NoneType) {
    return a.ptr == nullptr;
  }

  // The combinators of Option<T>, with the borrowed T& handed to `f`.
  template <class F>
  requires cxx::is_invocable_v<F, T &>
  [[nodiscard]] constexpr auto map(F &&f) const {
    using R = cxx::invoke_result_t<F, T &>;
    static_assert(!cxx::is_void_v<R>, "`map` wants a callable with a result");
    if (ptr == nullptr)
      return detail::OptionOf<R>(None);
    return detail::some_of_call<R>(static_cast<F &&>(f), *ptr);
  }
  template <class F>
  requires cxx::is_invocable_v<F, T &>
  [[nodiscard]] constexpr auto and_then(F &&f) const {
    using Out = cxx::remove_cvref_t<cxx::invoke_result_t<F, T &>>;
    static_assert(detail::IsOption<Out>::value,
                  "`and_then` wants a callable returning an Option");
    if (ptr == nullptr)
      return Out(None);
    return static_cast<F &&>(f)(*ptr);
  }
  template <class F>
  requires cxx::is_invocable_v<F>
  [[nodiscard]] constexpr Option or_else(F &&f) const {
    static_assert(
        cxx::is_same_v<cxx::remove_cvref_t<cxx::invoke_result_t<F>>, Option>,
        "`or_else` wants a callable returning the same Option type");
    if (ptr != nullptr)
      return *this;
    return static_cast<F &&>(f)();
  }
  template <class F>
  requires cxx::is_invocable_v<F, T &>
  [[nodiscard]] constexpr bool is_some_and(F &&f) const {
    return ptr != nullptr && static_cast<bool>(static_cast<F &&>(f)(*ptr));
  }

private:
  T *ptr;
};

static_assert(sizeof(Option<int &>) == sizeof(void *));

// Wraps a value for conversion into an `Option`. `Some(x)` holds a copy of x;
// `Some(cxx::ref(x))`-style borrowing is spelled `SomeRef(x)`.
template <class T> constexpr SomeValue<cxx::remove_cvref_t<T>> Some(T &&value) {
  return SomeValue<cxx::remove_cvref_t<T>>{static_cast<T &&>(value)};
}
template <class T> constexpr SomeValue<T &> SomeRef(T &value) {
  return SomeValue<T &>{value};
}

namespace detail {
template <class R, class F, class... A>
constexpr OptionOf<R> some_of_call(F &&f, A &&...a) {
  if constexpr (cxx::is_lvalue_reference_v<R>)
    return SomeRef(static_cast<F &&>(f)(static_cast<A &&>(a)...));
  else
    return OptionOf<R>(FromCall{}, static_cast<F &&>(f),
                       static_cast<A &&>(a)...);
}
} // namespace detail

} // namespace velk::core::option

namespace velk {
using core::option::None;
using core::option::Option;
using core::option::Some;
using core::option::SomeRef;
} // namespace velk
