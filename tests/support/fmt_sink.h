// Formatting sinks and renderers for tests and fuzz targets: text collected
// into a std::string, a sink that fails after a number of writes, and values
// rendered through one formatting trait or a format string.
// Free of GoogleTest, so that fuzz targets can use it too; the checking
// forms for tests are in tests/support/fmt_render.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/src/fmt/format_args.h"
#include "core/src/fmt/formatter.h"
#include "core/src/str/str.h"

namespace velk_test {

// Collects everything written into `out`; never fails.
struct StringSink {
  std::string out;
  velk::core::fmt::Result write_str(velk::Str s) {
    out.append(s.as_ptr(), s.len());
    return velk::Ok();
  }
};

// Accepts `ok_calls` writes, collecting them, then fails every later one;
// `calls` counts every write offered, refused ones included.
struct FailingSink {
  explicit FailingSink(size_t ok) : ok_calls(ok) {}
  size_t ok_calls;
  size_t calls = 0;
  std::string out;
  velk::core::fmt::Result write_str(velk::Str s) {
    if (calls++ >= ok_calls)
      return velk::Err(velk::core::fmt::Error{});
    out.append(s.as_ptr(), s.len());
    return velk::Ok();
  }
};

// Options from the raw words of a placeholder.
inline velk::core::fmt::FormattingOptions
options(uint32_t flags, uint16_t width = 0, uint16_t precision = 0) {
  velk::core::fmt::FormattingOptions o;
  o.flags = flags;
  o.width = width;
  o.precision = precision;
  return o;
}

// The text `Trait<T>::fmt` writes with `opts`, or nothing when the
// formatting reports an error.
template <template <class> class Trait, class T>
std::optional<std::string>
try_render(const T &value, velk::core::fmt::FormattingOptions opts = {}) {
  StringSink sink;
  velk::core::fmt::Formatter f(velk::core::fmt::Write::from(sink), opts);
  if (Trait<T>::fmt(value, f).is_err())
    return std::nullopt;
  return sink.out;
}

// The text velk::write<S> writes for `args`, or nothing on an error.
template <velk::core::fmt::FormatString S, class... A>
std::optional<std::string> try_render(const A &...args) {
  StringSink sink;
  if (velk::write<S>(sink, args...).is_err())
    return std::nullopt;
  return sink.out;
}

} // namespace velk_test
