// Sinks for the formatting tests: the shared one that collects text, one
// that also records every call it receives, and one that fails on a chosen
// call.
#pragma once

#include <string>
#include <vector>

#include "core/src/char/char.h"
#include "core/src/fmt/formatter.h"
#include "tests/support/fmt_sink.h"

namespace fmt_test {

namespace fmt = velk::core::fmt;

using velk_test::options;
using velk_test::StringSink;

// Logs "s:<text>" for each write_str and "c:<utf-8>" for each write_char.
struct RecordingSink {
  std::string out;
  std::vector<std::string> calls;
  fmt::Result write_str(velk::Str s) {
    std::string text(s.as_ptr(), s.len());
    calls.push_back("s:" + text);
    out += text;
    return velk::Ok();
  }
  fmt::Result write_char(velk::Char c) {
    char buf[4];
    size_t n =
        velk::core::char_::encode_utf8(c, reinterpret_cast<uint8_t *>(buf));
    std::string text(buf, n);
    calls.push_back("c:" + text);
    out += text;
    return velk::Ok();
  }
};

// Accepts `ok_calls` writes, then fails every later one.
struct FailingSink {
  explicit FailingSink(size_t ok) : ok_calls(ok) {}
  size_t ok_calls;
  size_t calls = 0;
  std::string out;
  fmt::Result write_str(velk::Str s) {
    if (calls++ >= ok_calls)
      return velk::Err(fmt::Error{});
    out.append(s.as_ptr(), s.len());
    return velk::Ok();
  }
};

} // namespace fmt_test
