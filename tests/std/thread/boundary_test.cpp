// Tests of what reaches the process from a thread's boundary: the panic
// report of a library thread names it, the payload reaches join and the
// parent runs on; a name with a NUL byte and a panic inside park.
#include <csignal>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/panic_report.h"

namespace {

// The report of a panic raised in the child program's own source, on the
// thread `name`.
std::string report_on(const std::string &name, const std::string &message) {
  return "\nthread '" + velk_test::regex_literal(name) +
         "' \\([0-9]+\\) panicked at tests/std/thread/child/spawn_panic\\.cpp:"
         "[0-9]+:[0-9]+:\n" +
         velk_test::regex_literal(message) + "\n";
}

TEST(ThreadBoundary, ChildPanicReachesJoinAndItsReportNamesTheThread) {
  velk_test::ChildResult r = velk_test::run_child("std_thread_spawn_panic");
  ASSERT_TRUE(r.exited()) << r.describe() << r.stderr_text;
  EXPECT_EQ(r.exit_code(), 0);
  EXPECT_EQ(r.stdout_text, "worker: panicked with 'worker gave up'\n"
                           "unnamed: panicked with 'unnamed gave up'\n"
                           "fine: returned\n");
  EXPECT_TRUE(std::regex_match(
      r.stderr_text,
      std::regex(report_on("worker", "worker gave up") +
                 velk_test::regex_literal(velk_test::BACKTRACE_NOTE) +
                 report_on("<unnamed>", "unnamed gave up"))))
      << r.stderr_text;
}

TEST(ThreadBoundary, BuilderNameWithANulBytePanicsInTheParent) {
  velk_test::ChildResult r =
      velk_test::run_child_with_args("std_thread_spawn_panic", {"builder-nul"});
  ASSERT_TRUE(r.exited()) << r.describe();
  EXPECT_EQ(r.exit_code(), 101);
  EXPECT_EQ(r.stdout_text, "");
  EXPECT_TRUE(std::regex_match(
      r.stderr_text, std::regex(velk_test::panic_report(
                         "thread name may not contain interior null bytes: "
                         "NulError(3, [98, 97, 100, 0, 110, 97, 109, 101])"))))
      << r.stderr_text;
}

TEST(ThreadBoundary, PanicInsideParkIsFatal) {
  velk_test::ChildResult r =
      velk_test::run_child_with_args("std_thread_current_after_exit", {"park"});
  EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
  EXPECT_EQ(r.stdout_text, "thread started\n");
  EXPECT_TRUE(std::regex_match(
      r.stderr_text,
      std::regex(velk_test::report_head() +
                 velk_test::regex_literal(
                     "use of std::thread::current() is not possible after "
                     "the thread's local data has been destroyed\n") +
                 "(" + velk_test::regex_literal(velk_test::BACKTRACE_NOTE) +
                 ")?" +
                 velk_test::regex_literal(
                     "fatal runtime error: an irrecoverable error occurred "
                     "while synchronizing threads, aborting\n"))))
      << r.stderr_text;
}

} // namespace
