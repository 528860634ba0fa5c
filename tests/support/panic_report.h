// The report a panic leaves on standard error, as a regular expression for
// tests of child programs: "panicked at <file>:<line>:<column>:\n<message>\n".
#pragma once

#include <string>
#include <string_view>

namespace velk_test {

// `text` with every character that is special in an ECMAScript regular
// expression escaped, so that it matches only itself.
inline std::string regex_literal(const std::string &text) {
  constexpr std::string_view SPECIAL = "\\^$.|?*+()[]{}";
  std::string out;
  for (char c : text) {
    if (SPECIAL.find(c) != std::string::npos)
      out += '\\';
    out += c;
  }
  return out;
}

// A pattern for one whole panic report with exactly `message`, raised in a
// file whose path matches `file_pattern` (a regular expression; by default
// any path). The line and column vary with the build and match any number.
inline std::string panic_report(const std::string &message,
                                const std::string &file_pattern = "[^\n]+") {
  return "panicked at " + file_pattern + ":[0-9]+:[0-9]+:\n" +
         regex_literal(message) + "\n";
}

} // namespace velk_test
