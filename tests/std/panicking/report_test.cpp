// The printed panic report, from a child program started through the
// runtime: its lines, the thread's name and id, the one-time note and the
// backtrace styles that silence it, custom hooks, and the lines of the
// panics that abort.
#include <csignal>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/panic_report.h"

namespace {

using velk_test::BACKTRACE_NOTE;
using velk_test::regex_literal;

const std::string NOTE = regex_literal(BACKTRACE_NOTE);
const std::string CHILD_FILE = "[^\n]*report\\.cpp";
const std::string IN_HOOK_ABORT =
    regex_literal("thread panicked while processing panic. aborting.\n");
const std::string NOUNWIND_ABORT =
    regex_literal("thread caused non-unwinding panic. aborting.\n");

// The report's lines for a panic of thread `name` (a literal) in a file
// matching `file`.
std::string report(const std::string &name, const std::string &file,
                   const std::string &message) {
  return "\nthread '" + regex_literal(name) + "' \\([0-9]+\\) panicked at " +
         file + ":[0-9]+:[0-9]+:\n" + regex_literal(message) + "\n";
}

enum class End {
  // A panic nothing in the program catches: today the process aborts with
  // the line of a panic whose unwinding found no handler; once the runtime
  // catches main's panics, it exits with 101 instead.
  Uncaught,
  // Any other abort.
  Abort,
  Exit0,
};

struct ReportCase {
  const char *scenario;
  // VELK_BACKTRACE's value, or null for unset.
  const char *backtrace;
  End end;
  std::string stdout_pattern;
  std::string stderr_pattern;
};

void expect_case(const ReportCase &c) {
  SCOPED_TRACE(std::string(c.scenario) + " with VELK_BACKTRACE " +
               (c.backtrace == nullptr
                    ? "unset"
                    : "\"" + std::string(c.backtrace) + "\""));
  velk_test::ChildOptions options;
  options.args = {c.scenario};
  options.env = {c.backtrace == nullptr
                     ? std::string("VELK_BACKTRACE")
                     : "VELK_BACKTRACE=" + std::string(c.backtrace)};
  velk_test::ChildResult r =
      velk_test::run_child("std_panicking_report", options);
  std::string stderr_pattern = c.stderr_pattern;
  switch (c.end) {
  case End::Uncaught:
    if (r.killed_by(SIGABRT))
      stderr_pattern += regex_literal(velk_test::UNCAUGHT_PANIC_LINE);
    else
      EXPECT_TRUE(r.exited() && r.exit_code() == 101) << r.describe();
    break;
  case End::Abort:
    EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
    break;
  case End::Exit0:
    EXPECT_TRUE(r.exited() && r.exit_code() == 0) << r.describe();
    break;
  }
  EXPECT_TRUE(std::regex_match(r.stdout_text, std::regex(c.stdout_pattern)))
      << r.stdout_text;
  EXPECT_TRUE(std::regex_match(r.stderr_text, std::regex(stderr_pattern)))
      << r.stderr_text;
}

TEST(PanicReport, NoteFollowsOnlyWhenNoBacktraceIsAskedFor) {
  const std::string bare = report("main", CHILD_FILE, "static message");
  const ReportCase cases[] = {
      {"static", nullptr, End::Uncaught, "", bare + NOTE},
      {"static", "0", End::Uncaught, "", bare + NOTE},
      // Short and full print frames, which are not written yet, and no
      // note.
      {"static", "full", End::Uncaught, "", bare},
      {"static", "1", End::Uncaught, "", bare},
      {"static", "yes", End::Uncaught, "", bare},
      {"static", "", End::Uncaught, "", bare},
      {"static", "00", End::Uncaught, "", bare},
  };
  for (const ReportCase &c : cases)
    expect_case(c);
}

TEST(PanicReport, NamesTheThreadAndPrintsTheWholeMessage) {
  const ReportCase cases[] = {
      {"formatted", nullptr, End::Uncaught, "",
       report("main", CHILD_FILE, "formatted 42 message") + NOTE},
      {"unnamed_thread", nullptr, End::Uncaught, "",
       report("<unnamed>", CHILD_FILE, "static message") + NOTE},
      // Longer than the stack buffer: formatted straight to the writer.
      {"long", nullptr, End::Uncaught, "",
       report("main", CHILD_FILE, std::string(600, 'x') + "<end>") + NOTE},
  };
  for (const ReportCase &c : cases)
    expect_case(c);
}

TEST(PanicReport, DefaultHookPrintsTheNoteOnceAndNamesOtherPayloads) {
  const std::string direct = report("main", "direct\\.cpp", "direct call");
  const ReportCase cases[] = {
      {"default_hook_twice", nullptr, End::Exit0, "", direct + NOTE + direct},
      {"non_string_payload", nullptr, End::Exit0, "",
       report("main", "direct\\.cpp", "Box<dyn Any>") + NOTE},
      {"forced_no_backtrace", nullptr, End::Exit0, "",
       report("main", "direct\\.cpp", "no note")},
  };
  for (const ReportCase &c : cases)
    expect_case(c);
}

TEST(PanicReport, CustomHooksReplaceTheReport) {
  const ReportCase cases[] = {
      {"custom_hook", nullptr, End::Uncaught,
       "hook: formatted 42 message can_unwind=1 force_no_backtrace=0 at " +
           CHILD_FILE + ":[0-9]+\n",
       ""},
      {"custom_hook_nounwind", nullptr, End::Abort,
       "hook: no way on can_unwind=0 force_no_backtrace=1 at " + CHILD_FILE +
           ":[0-9]+\n",
       NOUNWIND_ABORT},
      // The replaced hook is destroyed, outside the lock, before the panic.
      {"replaced_hook", nullptr, End::Uncaught,
       "first hook destroyed\nsecond: static message\n", ""},
      {"taken_hook", nullptr, End::Uncaught,
       "hook: called directly can_unwind=1 force_no_backtrace=0 at "
       "taken\\.cpp:3\n",
       report("main", CHILD_FILE, "static message") + NOTE},
      {"taken_default_hook", nullptr, End::Uncaught, "",
       report("main", CHILD_FILE, "static message") + NOTE},
  };
  for (const ReportCase &c : cases)
    expect_case(c);
}

TEST(PanicReport, APanicInsideTheHookAbortsWithoutAnotherHook) {
  const std::string in_hook = "panicked at " + CHILD_FILE +
                              ":[0-9]+:[0-9]+:\nthe hook failed\n" +
                              IN_HOOK_ABORT;
  const std::string refused =
      "panicked at [^\n]*hook\\.cpp:[0-9]+:[0-9]+:\ncannot modify the panic "
      "hook from a panicking thread\n" +
      IN_HOOK_ABORT;
  const ReportCase cases[] = {
      {"hook_panics", nullptr, End::Abort, "", in_hook},
      {"set_hook_while_panicking", nullptr, End::Abort, "", refused},
      {"take_hook_while_panicking", nullptr, End::Abort, "", refused},
  };
  for (const ReportCase &c : cases)
    expect_case(c);
}

TEST(PanicReport, APanicThatCannotUnwindAbortsAfterItsReport) {
  const std::string bare = report("main", CHILD_FILE, "cannot go on");
  const ReportCase cases[] = {
      {"nounwind", nullptr, End::Abort, "", bare + NOTE + NOUNWIND_ABORT},
      {"nounwind_nobacktrace", nullptr, End::Abort, "", bare + NOUNWIND_ABORT},
  };
  for (const ReportCase &c : cases)
    expect_case(c);
}

TEST(PanicReport, CaughtPanicsReportOnceAndResumingPrintsNothing) {
  const ReportCase cases[] = {
      // The note comes with the first report of the process only.
      {"two_caught_panics", nullptr, End::Exit0,
       "not panicking\nnot panicking\nstatic message / formatted 42 message\n",
       report("main", CHILD_FILE, "static message") + NOTE +
           report("main", CHILD_FILE, "formatted 42 message")},
      {"resumed_payload", nullptr, End::Exit0, "not panicking\nsame payload\n",
       report("main", CHILD_FILE, "static message") + NOTE},
      {"resumed_uncaught", nullptr, End::Uncaught, "", ""},
  };
  for (const ReportCase &c : cases)
    expect_case(c);
}

TEST(PanicReport, AlwaysAbortFlagAbortsBeforeAnyHook) {
  velk_test::ChildResult r = velk_test::run_child("std_panicking_always_abort");
  EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
  EXPECT_EQ(r.stdout_text, ""); // the hook never ran
  EXPECT_TRUE(std::regex_match(
      r.stderr_text,
      std::regex("aborting due to panic at [^\n]*always_abort\\.cpp:[0-9]+:"
                 "[0-9]+:\nformatted 42 message\n")))
      << r.stderr_text;
}

TEST(PanicReport, StyleIsReadFromTheEnvironmentOnce) {
  expect_case({"style_read_once", "1", End::Uncaught, "short short off\n",
               report("main", CHILD_FILE, "static message") + NOTE});
}

} // namespace
