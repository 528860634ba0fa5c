// Formatting into owned strings: `velk::format`, the string sink and
// `format_inner`.
//
//   String s = velk::format<"{}:{:02}">(minutes, seconds);  // "7:05"
//
//   String log;
//   (void)velk::write<"{} items\n">(alloc::fmt::string_sink(log), n);
//
// Format strings follow core/src/fmt/format_args.h, which also says how a
// type takes part.
#pragma once

#include "alloc/src/string.h"
#include "core/src/fmt/format_args.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/num.h"
#include "core/src/fmt/rt.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"

namespace velk::alloc::fmt {

// A sink that appends to `s`; it never fails.
[[nodiscard]] VELK_EXPORT core::fmt::Write string_sink(string::String &s);

namespace format {

// The capacity `format_inner` starts with: the total length L of the
// pieces when there are no arguments; with arguments 0 when the text starts
// with a placeholder and L < 16 (or there are no pieces), else 2 L, or 0
// when that overflows.
[[nodiscard]] VELK_EXPORT usize
estimated_capacity(const core::fmt::Arguments &args);

// A new string holding the rendering of `args`. A formatting function that
// returns an error (the string itself never fails) panics with "a
// formatting trait implementation returned an error when the underlying
// stream did not: Error".
[[nodiscard]] VELK_EXPORT string::String
format_inner(const core::fmt::Arguments &args);

// `velk::format<"{}">(n)` of an integer n of up to 64 bits, |n| and whether
// n >= 0: the string the engine renders, with the capacity it would reach,
// built in one allocation.
[[nodiscard]] VELK_EXPORT string::String format_integer(u64 magnitude,
                                                        bool is_nonnegative);

// Whether format string S is a lone "{}" over one integer of up to 64 bits.
template <core::fmt::FormatString S, class... A>
inline constexpr bool IS_LONE_INTEGER = false;
template <core::fmt::FormatString S, class A>
inline constexpr bool
    IS_LONE_INTEGER<S, A> = S.len() == 2 && S.text[0] == '{' &&
                            S.text[1] == '}' && core::fmt::num::Integer<A> &&
                            sizeof(A) <= 8;

} // namespace format
} // namespace velk::alloc::fmt

namespace velk::alloc::fmt::format {
// A new string holding the rendering of the tables at `spec` over `args`;
// `list` has room for every entry of `spec`.
[[nodiscard]] VELK_EXPORT string::String
format_erased(const core::fmt::format_string::SpecHead &spec,
              const core::fmt::format_string::ErasedArg *args,
              core::fmt::rt::Argument *list);

// Renders the tables at `spec` over `args` into a new string. Keyed on the
// argument types, never on the string.
template <class... P>
[[nodiscard]] VELK_NOIPA VELK_HIDDEN string::String
format_by(const core::fmt::format_string::SpecHead &spec, P... args) {
  namespace fs = core::fmt::format_string;
  fs::ListRoom<sizeof...(P)> list;
  if constexpr (sizeof...(P) == 0) {
    return format_erased(spec, nullptr, list.items);
  } else {
    const fs::ErasedArg erased[] = {fs::erase(args)...};
    return format_erased(spec, erased, list.items);
  }
}
} // namespace velk::alloc::fmt::format

namespace velk {
// A new string holding format string S rendered over `args`.
template <core::fmt::FormatString S, class... A>
[[nodiscard, gnu::always_inline]] inline String format(const A &...args) {
  namespace fs = core::fmt::format_string;
  if constexpr (!fs::checked<S, A...>()) {
    return String();
  } else if constexpr (alloc::fmt::format::IS_LONE_INTEGER<S, A...>) {
    return alloc::fmt::format::format_integer(
        core::fmt::num::detail::magnitude(args...),
        core::fmt::num::detail::is_nonnegative(args...));
  } else {
    return alloc::fmt::format::format_by<fs::Pass<A>...>(
        fs::SPEC<S, sizeof...(A)>.head, fs::pass(args)...);
  }
}
} // namespace velk
