// Destructors that panic through abort_on_unwind, seen from outside the
// process: a panic while the thread unwinds from another one is reported
// with a full backtrace and ends in "panic in a destructor during cleanup";
// outside of unwinding in "panic in a function that cannot unwind"; both
// abort with the non-unwinding line and never reach the catch point.
#include <csignal>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/panic_report.h"

namespace {

using velk_test::regex_literal;

std::string report(const std::string &file, const std::string &message) {
  return velk_test::report_head(file) + regex_literal(message) + "\n";
}

const std::string CHILD = "[^\n]*abort_on_unwind\\.cpp";
const std::string WRAPPER = "[^\n]*abort_on_unwind\\.h";
const std::string NOTE = regex_literal(velk_test::BACKTRACE_NOTE);
const std::string NOUNWIND_ABORT =
    regex_literal("thread caused non-unwinding panic. aborting.\n");
const std::string IN_CLEANUP =
    report(WRAPPER, "panic in a destructor during cleanup") + NOUNWIND_ABORT;

struct DropCase {
  const char *scenario;
  bool aborts;
  const char *stdout_text;
  std::string stderr_pattern;
};

TEST(AbortOnUnwind, APanickingDestructorEndsTheProcessWithItsReport) {
  const DropCase cases[] = {
      // The first report carries the process's one note; the destructor's
      // panic is the thread's second, printed in the full style, which
      // prints no note.
      {"while_unwinding", true, "",
       report(CHILD, "first") + NOTE + report(CHILD, "second") + IN_CLEANUP},
      // Resuming prints nothing and leaves the note unprinted: in the style
      // a first panic gets, the destructor's report would end with it.
      {"while_resuming", true, "", report(CHILD, "second") + IN_CLEANUP},
      // A vector drops its elements in order while the frame unwinds.
      {"as_vector_element", true, "dropped\n",
       report(CHILD, "first") + NOTE + report(CHILD, "element") + IN_CLEANUP},
      // No other panic: the destructor's is the first, with the note, and
      // the wrapper is a function that cannot unwind.
      {"outside_unwinding", true, "",
       report(CHILD, "only") + NOTE +
           report(WRAPPER, "panic in a function that cannot unwind") +
           NOUNWIND_ABORT},
      {"returns", false, "dropped\n", ""},
  };
  for (const DropCase &c : cases) {
    SCOPED_TRACE(c.scenario);
    velk_test::ChildOptions options;
    options.args = {c.scenario};
    options.env = {"VELK_BACKTRACE"};
    velk_test::ChildResult r =
        velk_test::run_child("std_panic_abort_on_unwind", options);
    if (c.aborts)
      EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
    else
      EXPECT_TRUE(r.exited() && r.exit_code() == 0) << r.describe();
    EXPECT_EQ(r.stdout_text, c.stdout_text);
    EXPECT_TRUE(std::regex_match(r.stderr_text, std::regex(c.stderr_pattern)))
        << r.stderr_text;
  }
}

} // namespace
