// The generated entry point: which callables it takes as the program's main
// and how their results become the exit code.
#include "std/src/rt/entry.h"

#include <gtest/gtest.h>
#include <regex>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/panic_report.h"

namespace {

using velk::std::rt::entry::ProgramMain;

int returns_int() { return 7; }
void returns_nothing() {}
long returns_long() { return 300; }

struct Counter {
  int base;
  int operator()() const { return base + 1; }
};

struct NonConstCall {
  int operator()() { return 1; }
};

static_assert(ProgramMain<int (*)()>);
static_assert(ProgramMain<void (*)()>);
static_assert(ProgramMain<long (*)()>);
static_assert(ProgramMain<Counter>);
static_assert(!ProgramMain<int (*)(int)>);
static_assert(!ProgramMain<const char *(*)()>);
static_assert(!ProgramMain<NonConstCall>);

char program_name[] = "prog";
char *program_argv[] = {program_name, nullptr};

template <class F> [[noreturn]] void start_and_exit(F f) {
  _exit(velk::std::rt::entry::start(
      f, 1, program_argv, velk::std::rt::entry::SIGPIPE_POLICY_DEFAULT));
}

TEST(Entry, StatusOfTheCallableBecomesTheExitCode) {
  EXPECT_EXIT(start_and_exit(returns_int), testing::ExitedWithCode(7), "");
  EXPECT_EXIT(start_and_exit(returns_nothing), testing::ExitedWithCode(0), "");
  // Converted to 32 bits, then the parent sees the low 8.
  EXPECT_EXIT(start_and_exit(returns_long), testing::ExitedWithCode(44), "");
  // The callable's own state reaches the call through the erased context.
  EXPECT_EXIT(start_and_exit(Counter{41}), testing::ExitedWithCode(42), "");
}

// The program's main panics: its report is on standard error, and the
// process exits with 101 instead of dying.
TEST(Entry, PanicOfMainExitsWith101AfterItsReport) {
  velk_test::ChildResult r = velk_test::run_child("std_rt_main_panics");
  EXPECT_TRUE(r.exited()) << r.describe() << r.stderr_text;
  EXPECT_EQ(r.exit_code(), 101);
  EXPECT_EQ(r.stdout_text, "main ran\n");
  const std::regex report(
      velk_test::panic_report("main gave up", "[^\n]*main_panics\\.cpp"));
  EXPECT_TRUE(std::regex_search(r.stderr_text, report)) << r.stderr_text;
}

} // namespace
