// The shutdown work runs once, after `main` and before the C library's exit,
// on every way out: `main` returning or panicking, and std::process::exit.
#include "std/src/process.h"
#include "std/src/rt/cleanup.h"
#include "std/src/rt/lang_start.h"
#include "std/src/rt/sigpipe.h"

#include "alloc/src/boxed/any.h"
#include "tests/support/raise_payload.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using velk::std::rt::CLEANUP;

constexpr int RAN_BEFORE_EXIT_HANDLERS = 0;
constexpr int DID_NOT_RUN = 1;
constexpr int RAN_BEFORE_MAIN_ENDED = 2;

void report_at_exit() {
  _exit(CLEANUP.is_completed() ? RAN_BEFORE_EXIT_HANDLERS : DID_NOT_RUN);
}

velk::i32 main_that_returns(const void *) {
  return CLEANUP.is_completed() ? RAN_BEFORE_MAIN_ENDED : 0;
}

velk::i32 main_that_exits(const void *) {
  if (CLEANUP.is_completed())
    _exit(RAN_BEFORE_MAIN_ENDED);
  velk::std::process::exit(0);
}

[[noreturn]] void start(velk::i32 (*program_main)(const void *)) {
  atexit(report_at_exit);
  const velk::std::rt::MainFn program{program_main, nullptr};
  const char *const argv[] = {"prog", nullptr};
  const velk::isize code = velk::std::rt::lang_start_internal(
      program, 1, argv, velk::std::rt::sigpipe::DEFAULT);
  if (code != 0)
    _exit(static_cast<int>(code));
  exit(0); // what the C-level main does with the code
}

TEST(Cleanup, RunsWhenMainReturns) {
  EXPECT_EXIT(start(main_that_returns),
              testing::ExitedWithCode(RAN_BEFORE_EXIT_HANDLERS), "");
}

TEST(Cleanup, RunsOnProcessExit) {
  EXPECT_EXIT(start(main_that_exits),
              testing::ExitedWithCode(RAN_BEFORE_EXIT_HANDLERS), "");
}

velk::i32 main_that_panics(const void *) {
  velk_test::raise_payload(velk::alloc::boxed::BoxAny::make<int>(3));
}

// A panic of `main` is caught before shutdown, which then runs as usual;
// the exit code is 101.
[[noreturn]] void start_panicking() {
  const velk::std::rt::MainFn program{main_that_panics, nullptr};
  const char *const argv[] = {"prog", nullptr};
  const velk::isize code = velk::std::rt::lang_start_internal(
      program, 1, argv, velk::std::rt::sigpipe::DEFAULT);
  _exit(code == 101 && CLEANUP.is_completed() ? RAN_BEFORE_EXIT_HANDLERS
                                              : DID_NOT_RUN);
}

TEST(Cleanup, RunsWhenMainPanics) {
  EXPECT_EXIT(start_panicking(),
              testing::ExitedWithCode(RAN_BEFORE_EXIT_HANDLERS), "");
}

[[noreturn]] void clean_up_twice() {
  velk::std::rt::cleanup();
  velk::std::rt::cleanup();
  _exit(CLEANUP.is_completed() ? 0 : 1);
}

TEST(Cleanup, SecondCallReturnsAtOnce) {
  EXPECT_FALSE(CLEANUP.is_completed());
  EXPECT_EXIT(clean_up_twice(), testing::ExitedWithCode(0), "");
}

} // namespace
