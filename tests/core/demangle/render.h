// Rendering a symbol name through `demangle` and Display for the tests.
#pragma once

#include <cstring>
#include <string>

#include "core/src/demangle/demangle.h"
#include "tests/support/fmt_sink.h"

namespace demangle_test {

inline velk::core::demangle::Demangle classify(const std::string &name) {
  return velk::core::demangle::demangle(velk::Str(name.data(), name.size()));
}

// The text Display writes for `demangle(name)`, alternate flag as given.
inline std::string render(const std::string &name, bool alternate) {
  velk::core::demangle::Demangle d =
      velk::core::demangle::demangle(velk::Str(name.data(), name.size()));
  velk::core::fmt::FormattingOptions opts;
  opts.alternate(alternate);
  velk_test::StringSink sink;
  velk::core::fmt::Formatter f(velk::core::fmt::Write::from(sink), opts);
  if (velk::core::fmt::Display<velk::core::demangle::Demangle>::fmt(d, f)
          .is_err())
    return "<error>";
  return sink.out;
}

} // namespace demangle_test
