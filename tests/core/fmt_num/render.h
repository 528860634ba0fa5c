// Renders a value through one formatting trait into a std::string, with
// chosen options, for the integer formatting tests.
#pragma once

#include <string>

#include "core/src/fmt/formatter.h"
#include "core/src/fmt/num.h"

namespace num_test {

namespace fmt = velk::core::fmt;

struct StringSink {
  std::string out;
  fmt::Result write_str(velk::Str s) {
    out.append(s.as_ptr(), s.len());
    return velk::Ok();
  }
};

// Options from the raw words of a placeholder.
inline fmt::FormattingOptions options(uint32_t flags, uint16_t width = 0,
                                      uint16_t precision = 0) {
  fmt::FormattingOptions o;
  o.flags = flags;
  o.width = width;
  o.precision = precision;
  return o;
}

// Renders `value` with Trait<T>::fmt; a failed rendering is reported and
// yields "<error>".
template <template <class> class Trait, class T>
std::string render(const T &value, fmt::FormattingOptions opts = {}) {
  StringSink sink;
  fmt::Formatter f(fmt::Write::from(sink), opts);
  if (Trait<T>::fmt(value, f).is_err())
    return "<error>";
  return sink.out;
}

} // namespace num_test
