// Printing: the entry points that formatted printing calls, and their C++
// spellings with format strings checked at compile time.
//
//   velk::println<"{} of {}">(done, total);   // standard output, with "\n"
//   velk::print<"no newline">();
//   velk::eprintln<"error: {}">(err);          // standard error
//
// Printing goes to the calling thread's output capture when one is
// installed (std/src/io/stdio/capture.h), else to the stream. A failed
// write panics with "failed printing to stdout: " (or "stderr: ") and the
// error's text; a closed descriptor is not a failure.
#pragma once

#include "core/src/fmt/format_args.h"
#include "core/src/fmt/format_string.h"
#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"

namespace velk::std::io::stdio {

// Renders `args` to standard output (or the capture).
VELK_EXPORT void _print(const core::fmt::Arguments &args);
// Renders `args` to standard error (or the capture).
VELK_EXPORT void _eprint(const core::fmt::Arguments &args);
// Like _eprint, but a failed write is dropped instead of panicking.
VELK_EXPORT void attempt_print_to_stderr(const core::fmt::Arguments &args);

namespace detail {
// S with a newline appended, for println.
template <core::fmt::FormatString S> consteval auto with_newline() {
  char text[S.len() + 2] = {};
  for (usize i = 0; i < S.len(); ++i)
    text[i] = S.text[i];
  text[S.len()] = '\n';
  return core::fmt::FormatString<S.len() + 2>(text);
}
template <core::fmt::FormatString S>
inline constexpr auto WITH_NEWLINE = with_newline<S>();
} // namespace detail

} // namespace velk::std::io::stdio

namespace velk {

template <core::fmt::FormatString S, class... A>
[[gnu::always_inline]] inline void print(const A &...args) {
  std::io::stdio::_print(core::fmt::format_args<S>(args...));
}
template <core::fmt::FormatString S = "", class... A>
[[gnu::always_inline]] inline void println(const A &...args) {
  std::io::stdio::_print(
      core::fmt::format_args<std::io::stdio::detail::WITH_NEWLINE<S>>(args...));
}
template <core::fmt::FormatString S, class... A>
[[gnu::always_inline]] inline void eprint(const A &...args) {
  std::io::stdio::_eprint(core::fmt::format_args<S>(args...));
}
template <core::fmt::FormatString S = "", class... A>
[[gnu::always_inline]] inline void eprintln(const A &...args) {
  std::io::stdio::_eprint(
      core::fmt::format_args<std::io::stdio::detail::WITH_NEWLINE<S>>(args...));
}

} // namespace velk
