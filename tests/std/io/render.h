// Rendering values through their formatting traits into a std::string, with
// chosen options, for the I/O error tests.
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/option.h"
#include "core/src/result.h"
#include "core/src/str/str.h"

#include <gtest/gtest.h>

#include <string>

namespace io_test {

struct StringSink {
  std::string out;
  velk::core::fmt::Result write_str(velk::Str s) {
    out.append(s.as_ptr(), s.len());
    return velk::Ok();
  }
};

// A sink that refuses every write.
struct FailingSink {
  int writes = 0;
  velk::core::fmt::Result write_str(velk::Str) {
    ++writes;
    return velk::Err(velk::core::fmt::Error{});
  }
};

// The text `Trait<T>::fmt` writes with `options`; fails the test when the
// formatting reports an error.
template <template <class> class Trait, class T>
std::string render(const T &value, velk::core::fmt::FormattingOptions options =
                                       velk::core::fmt::FormattingOptions{}) {
  StringSink sink;
  velk::core::fmt::Formatter f(velk::core::fmt::Write::from(sink), options);
  velk::core::fmt::Result r = Trait<T>::fmt(value, f);
  EXPECT_TRUE(r.is_ok());
  return sink.out;
}

template <class T>
std::string display(const T &value,
                    velk::core::fmt::FormattingOptions options = {}) {
  return render<velk::core::fmt::Display>(value, options);
}

// An OS error number as `raw_os_error()` reports it.
inline velk::Option<int> os_code(int code) { return velk::Some(code); }

inline velk::core::fmt::FormattingOptions with_width(velk::u16 width) {
  velk::core::fmt::FormattingOptions o;
  o.set_width(velk::Some(width));
  return o;
}

} // namespace io_test
