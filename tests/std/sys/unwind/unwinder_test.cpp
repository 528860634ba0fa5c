// The GCC unwinder is loaded on the first unwind, not at start-up: a
// program that never unwinds runs without it, the first panic loads it (or
// finds the copy a C++ program brought), and a process that cannot load it
// ends with a fatal line that says so.
#include "tests/support/child_process.h"

#include <csignal>
#include <gtest/gtest.h>

namespace {

constexpr const char *NOT_CXX_CHILD = "std_sys_unwind_lazy_load";

struct LazyCase {
  const char *name;
  const char *expected_stdout;
};

constexpr LazyCase LAZY_CASES[] = {
    {"never", "formatted\n"
              "end of main: unwinder absent\n"},
    {"panics", "before the first panic: unwinder absent\n"
               "first panic caught\n"
               "once poisoned\n"
               "after it: unwinder loaded\n"
               "second panic caught\n"
               "one unwinder\n"},
    {"racing", "threads started: unwinder absent\n"
               "every panic caught\n"
               "joined: unwinder loaded\n"},
    {"exiting", "thread exited\n"
                "once poisoned\n"
                "after it: unwinder loaded\n"},
};

TEST(Unwinder, LoadedByTheFirstPanicOfAProgramThatIsNotCxx) {
  if (VELK_TEST_UNDER_SANITIZER)
    GTEST_SKIP() << "the sanitizer runtimes need the unwinder at load";
  for (const LazyCase &c : LAZY_CASES) {
    SCOPED_TRACE(c.name);
    velk_test::ChildResult r =
        velk_test::run_child_with_args(NOT_CXX_CHILD, {c.name});
    EXPECT_EQ(r.exit_code(), 0) << r.describe() << r.stderr_text;
    EXPECT_EQ(r.stdout_text, c.expected_stdout);
    EXPECT_EQ(r.stderr_text, "");
  }
}

TEST(Unwinder, FailingToLoadItEndsTheProcessWithAFatalLine) {
  if (VELK_TEST_UNDER_SANITIZER)
    GTEST_SKIP() << "the sanitizer runtimes need the unwinder at load";
  velk_test::ChildResult r =
      velk_test::run_child_with_args(NOT_CXX_CHILD, {"unloadable"});
  EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
  EXPECT_EQ(r.stdout_text, "");
  EXPECT_EQ(r.stderr_text,
            "fatal runtime error: failed to load the unwinder: libgcc_s.so.1: "
            "cannot open shared object file: Too many open files, aborting\n");
}

TEST(Unwinder, ACxxProgramsExceptionsAndPanicsShareItsUnwinder) {
  velk_test::ChildResult r =
      velk_test::run_child("std_sys_unwind_cxx_and_panics");
  EXPECT_EQ(r.exit_code(), 0) << r.describe() << r.stderr_text;
  EXPECT_EQ(r.stdout_text, "caught thrown after inner outer \n"
                           "panic caught after inner outer \n"
                           "caught 42 through the library\n"
                           "caught thrown after inner outer \n"
                           "second panic caught\n"
                           "unwinders in the process: 1\n");
  EXPECT_EQ(r.stderr_text, "");
}

} // namespace
