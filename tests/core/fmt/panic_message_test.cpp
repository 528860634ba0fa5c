// Panics whose messages are formatted: the report on standard error and the
// abort, observed from child programs.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <string>

#include "tests/support/child_process.h"

namespace {

// The scenario is both the argument handed to the child program and the trace label, while the
// message is plain text that gets escaped before it becomes part of a pattern.
struct PanicCase {
  const char *scenario;
  std::string message;
  // The reported location is the child's own call site.
  bool located_in_child;
};

std::string escape_regex(const std::string &s) {
  // Messages such as "Code(7)" hold characters that a pattern would read as syntax. In the
  // replacement `$&` stands for the matched character, so "(" becomes "\(" and matches itself.
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(s, special, R"(\$&)");
}

TEST(PanicMessage, IsFormattedAndTheProcessAborts) {
  const PanicCase cases[] = {
      // operator[] cannot take the caller's location as an argument.
      {"slice_index", "index out of bounds: the len is 3 but the index is 5",
       false},
      {"range_start", "range start index 4 out of range for slice of length 3",
       true},
      {"range_end", "range end index 5 out of range for slice of length 3",
       true},
      {"range_order", "slice index starts at 2 but ends at 1", true},
      {"unwrap_debug", "called `Result::unwrap()` on an `Err` value: Code(7)",
       true},
      {"expect_debug", "reading the configuration: Code(-3)", true},
      {"unwrap_opaque", "called `Result::unwrap()` on an `Err` value", true},
      {"count_too_large", "Formatting argument out of range", false},
      {"count_negative", "Formatting argument out of range", false},
      {"formatted", "bad 1 true    x", true},
      {"long_message", std::string(1497, ' ') + "end|", true},
  };
  for (const PanicCase &c : cases) {
    SCOPED_TRACE(c.scenario);
    velk_test::ChildOptions options;
    options.args = {c.scenario};
    velk_test::ChildResult r = velk_test::run_child("core_fmt_panics", options);
    // The signal is checked apart from the text, so a child that prints the right report but exits
    // normally still fails.
    EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
    std::string file = c.located_in_child ? "[^\n]*panics\\.cpp" : "[^\n]+";
    // The search is unanchored, so other output may surround the report. The newline required
    // right after the message is what catches a message with extra text at its end, or the
    // 1501-character one cut short.
    std::regex report("panicked at " + file + ":[0-9]+:[0-9]+:\n" +
                      escape_regex(c.message) + "\n");
    EXPECT_TRUE(std::regex_search(r.stderr_text, report)) << r.stderr_text;
  }
}

} // namespace
