// Sinks for the formatting tests: the shared ones that collect text or fail
// on a chosen call, and one that also records every call it receives.
#pragma once

#include <string>
#include <vector>

#include "core/src/char/char.h"
#include "core/src/fmt/formatter.h"
#include "tests/support/fmt_sink.h"

namespace fmt_test {

namespace fmt = velk::core::fmt;

using velk_test::FailingSink;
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

} // namespace fmt_test
