// The entry points through which a broken contract becomes a panic. Each is
// a separate out-of-line function that carries its message as static data,
// so that a check site is a single call.
//
//   if (len > cap) core::panicking::panic("length exceeds capacity");
//   if (b == 0) core::panicking::panic_const::panic_const_div_by_zero();
//
// Assertions with operands are spelled with the macros of
// core/src/macros/assert.h.
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/fmt/rt.h"
#include "core/src/macros/attributes.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/str/str.h"

namespace velk::core::panicking {

using panic::Location;

// A panic with a formatted message; unwinds.
[[noreturn]] VELK_EXPORT void
panic_fmt(const fmt::Arguments &args,
          const Location &location = Location::caller());
// A panic with a fixed message; unwinds.
[[noreturn]] VELK_EXPORT void
panic(Str message, const Location &location = Location::caller());
// A panic that may not unwind: the process aborts after the report.
[[noreturn]] VELK_EXPORT void
panic_nounwind_fmt(const fmt::Arguments &args, bool force_no_backtrace,
                   const Location &location = Location::caller());
[[noreturn]] VELK_EXPORT void
panic_nounwind(Str message, const Location &location = Location::caller());
// As panic_nounwind, and the report prints no backtrace.
[[noreturn]] VELK_EXPORT void
panic_nounwind_nobacktrace(Str message,
                           const Location &location = Location::caller());

// "panic in a destructor during cleanup": a destructor panicked while its
// thread unwound from another panic. No backtrace; does not unwind.
[[noreturn]] VELK_EXPORT void
panic_in_cleanup(const Location &location = Location::caller());
// "panic in a function that cannot unwind"; does not unwind.
[[noreturn]] VELK_EXPORT void
panic_cannot_unwind(const Location &location = Location::caller());

// "null pointer dereference occurred"; does not unwind.
[[noreturn]] VELK_EXPORT void
panic_null_pointer_dereference(const Location &location = Location::caller());
// "misaligned pointer dereference: address must be a multiple of
// {required:#x} but is {found:#x}"; does not unwind.
[[noreturn]] VELK_EXPORT void panic_misaligned_pointer_dereference(
    usize required, usize found, const Location &location = Location::caller());
// "trying to construct an enum from an invalid value {value:#x}"; does not
// unwind.
[[noreturn]] VELK_EXPORT void
panic_invalid_enum_construction(u128 value,
                                const Location &location = Location::caller());

// A panic whose message is the first literal piece of `args` (empty when
// there is none): what a constant evaluation's panic formats to.
[[noreturn]] VELK_EXPORT void
const_panic_fmt(const fmt::Arguments &args,
                const Location &location = Location::caller());

// The comparison a failed assertion made.
enum class AssertKind : u8 {
  Eq,    // "=="
  Ne,    // "!="
  Match, // "matches"
};

// "assertion `left {op} right` failed\n  left: {left:?}\n right: {right:?}",
// or with `args` (which may be null) "assertion `left {op} right` failed:
// {args}\n  left: ...". `left` and `right` are rendered by their
// functions. Unwinds.
[[noreturn]] VELK_EXPORT void
assert_failed_inner(AssertKind kind, const void *left,
                    fmt::rt::FormatFn left_fmt, const void *right,
                    fmt::rt::FormatFn right_fmt, const fmt::Arguments *args,
                    const Location &location);

namespace detail {
template <class T> fmt::Result debug_of(const void *value, fmt::Formatter &f) {
  return fmt::Debug<T>::fmt(*static_cast<const T *>(value), f);
}
} // namespace detail

// The pattern of a failed pattern assertion, whose debug form is its source
// text as written, unquoted.
struct PatternText {
  Str source;
};

// assert_failed_inner for operands of types T and U, printed through their
// Debug forms.
template <class T, class U>
[[noreturn]] inline void
assert_failed(AssertKind kind, const T &left, const U &right,
              const Location &location = Location::caller()) {
  assert_failed_inner(kind, &left, &detail::debug_of<T>, &right,
                      &detail::debug_of<U>, nullptr, location);
}
template <class T, class U>
[[noreturn]] inline void
assert_failed(AssertKind kind, const T &left, const U &right,
              const fmt::Arguments &args,
              const Location &location = Location::caller()) {
  assert_failed_inner(kind, &left, &detail::debug_of<T>, &right,
                      &detail::debug_of<U>, &args, location);
}

// The panics of checked arithmetic and of resumed coroutines, each with its
// fixed message. All unwind.
namespace panic_const {
#define VELK_PANIC_CONST(name)                                                 \
  [[noreturn]] VELK_EXPORT void name(const Location &location =                \
                                         Location::caller());
VELK_PANIC_CONST(panic_const_add_overflow)
VELK_PANIC_CONST(panic_const_sub_overflow)
VELK_PANIC_CONST(panic_const_mul_overflow)
VELK_PANIC_CONST(panic_const_div_overflow)
VELK_PANIC_CONST(panic_const_rem_overflow)
VELK_PANIC_CONST(panic_const_neg_overflow)
VELK_PANIC_CONST(panic_const_shl_overflow)
VELK_PANIC_CONST(panic_const_shr_overflow)
VELK_PANIC_CONST(panic_const_div_by_zero)
VELK_PANIC_CONST(panic_const_rem_by_zero)
VELK_PANIC_CONST(panic_const_coroutine_resumed)
VELK_PANIC_CONST(panic_const_coroutine_resumed_panic)
VELK_PANIC_CONST(panic_const_coroutine_resumed_drop)
VELK_PANIC_CONST(panic_const_async_fn_resumed)
VELK_PANIC_CONST(panic_const_async_fn_resumed_panic)
VELK_PANIC_CONST(panic_const_async_fn_resumed_drop)
VELK_PANIC_CONST(panic_const_async_gen_fn_resumed)
VELK_PANIC_CONST(panic_const_async_gen_fn_resumed_panic)
VELK_PANIC_CONST(panic_const_async_gen_fn_resumed_drop)
VELK_PANIC_CONST(panic_const_gen_fn_none)
VELK_PANIC_CONST(panic_const_gen_fn_none_panic)
VELK_PANIC_CONST(panic_const_gen_fn_none_drop)
#undef VELK_PANIC_CONST
} // namespace panic_const

} // namespace velk::core::panicking

namespace velk::core::fmt {
template <> struct Debug<panicking::PatternText> {
  static Result fmt(const panicking::PatternText &p, Formatter &f) {
    return f.write_str(p.source);
  }
};
} // namespace velk::core::fmt
