// Rendering values through their formatting traits into a std::string, with
// chosen options, for the I/O error tests.
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/option.h"
#include "core/src/result.h"
#include "core/src/str/str.h"
#include "tests/support/fmt_render.h"

#include <string>

namespace io_test {

using velk_test::render;
using velk_test::StringSink;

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
