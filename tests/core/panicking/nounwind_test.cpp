// The core entry points that may not unwind: each prints its report and
// aborts with the non-unwinding line; the one of a destructor panicking
// during cleanup prints no note, since it asks for no backtrace.
#include <csignal>
#include <gtest/gtest.h>
#include <regex>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/panic_report.h"

namespace {

struct NounwindCase {
  const char *name;
  const char *message;
  bool note;
};

constexpr NounwindCase CASES[] = {
    {"in_cleanup", "panic in a destructor during cleanup", false},
    {"cannot_unwind", "panic in a function that cannot unwind", true},
    {"null_pointer", "null pointer dereference occurred", true},
    {"misaligned",
     "misaligned pointer dereference: address must be a multiple of 0x8 but "
     "is 0x1003",
     true},
    {"invalid_enum",
     "trying to construct an enum from an invalid value "
     "0xdead000000000000beef",
     true},
};

TEST(NounwindEntryPoints, ReportThenAbort) {
  for (const NounwindCase &c : CASES) {
    SCOPED_TRACE(c.name);
    velk_test::ChildOptions options;
    options.args = {c.name};
    options.env = {"VELK_BACKTRACE"};
    velk_test::ChildResult r =
        velk_test::run_child("core_panicking_nounwind", options);
    EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
    std::string expected =
        velk_test::report_head("[^\n]*nounwind\\.cpp") +
        velk_test::regex_literal(c.message) + "\n" +
        (c.note ? velk_test::regex_literal(velk_test::BACKTRACE_NOTE) : "") +
        velk_test::regex_literal(
            "thread caused non-unwinding panic. aborting.\n");
    EXPECT_TRUE(std::regex_match(r.stderr_text, std::regex(expected)))
        << r.stderr_text;
  }
}

} // namespace
