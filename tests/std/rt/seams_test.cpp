// The catch points of start-up: a panic of `main` becomes exit code 101 with
// its payload dropped and the panic accounting undone; a payload whose drop
// panics, and a panic in a start-up or shutdown step, end the process with
// their fatal lines. The panics here are raised without the hook, so the
// fatal line is all a dying process writes.
#include "std/src/rt/seams.h"

#include <csignal>
#include <cstdint>
#include <gtest/gtest.h>
#include <unistd.h>

#include "alloc/src/boxed/any.h"
#include "std/src/panicking/panic_count.h"
#include "std/src/thread/panicking.h"
#include "tests/support/death_test.h"
#include "tests/support/raise_payload.h"

namespace {

using velk::alloc::boxed::BoxAny;
using velk::std::rt::MainFn;
namespace panic_count = velk::std::panicking::panic_count;

int payload_drops = 0;

struct CountedPayload {
  explicit CountedPayload(int t) : tag(t) {}
  ~CountedPayload() { ++payload_drops; }
  int tag;
};

velk::i32 main_that_panics(const void *) {
  velk_test::raise_payload(BoxAny::make<CountedPayload>(7));
}

velk::i32 main_that_returns(const void *context) {
  return *static_cast<const velk::i32 *>(context);
}

uint64_t global_count() {
  return panic_count::GLOBAL_PANIC_COUNT.load(velk::atomic::SeqCst) &
         ~panic_count::ALWAYS_ABORT_FLAG;
}

TEST(RunMain, PanicOfMainGivesExitCode101) {
  payload_drops = 0;
  const MainFn program{main_that_panics, nullptr};
  EXPECT_EQ(velk::std::rt::seams::run_main(program), 101);
  // The payload was dropped once, and neither count still shows the panic.
  EXPECT_EQ(payload_drops, 1);
  EXPECT_EQ(panic_count::get_count(), 0u);
  EXPECT_EQ(global_count(), 0u);
  EXPECT_FALSE(velk::std::thread::panicking());
  // A later panic of main is handled the same way.
  EXPECT_EQ(velk::std::rt::seams::run_main(program), 101);
  EXPECT_EQ(payload_drops, 2);
}

TEST(RunMain, StatusOfMainIsSignExtended) {
  for (velk::i32 status : {0, 3, -1, 101}) {
    SCOPED_TRACE(status);
    const MainFn program{main_that_returns, &status};
    EXPECT_EQ(velk::std::rt::seams::run_main(program),
              static_cast<velk::isize>(status));
  }
}

// A payload whose destructor panics in turn.
struct PanicsWhenDropped {
  ~PanicsWhenDropped() noexcept(false) {
    velk_test::raise_payload(BoxAny::make<int>(2));
  }
};

velk::i32 main_whose_payload_panics(const void *) {
  velk_test::raise_payload(BoxAny::make<PanicsWhenDropped>());
}

TEST(RunMain, PayloadWhoseDropPanicsEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const MainFn program{main_whose_payload_panics, nullptr};
  EXPECT_EXIT((void)velk::std::rt::seams::run_main(program),
              testing::KilledBySignal(SIGABRT),
              "^fatal runtime error: drop of the panic payload panicked, "
              "aborting\n" +
                  velk_test::stderr_end());
}

void step_that_panics(void *) {
  velk_test::raise_payload(BoxAny::make<int>(1));
}

int steps_run = 0;
void step_that_returns(void *) { ++steps_run; }

TEST(RunRtStep, StepThatReturnsRunsOnce) {
  steps_run = 0;
  velk::std::rt::seams::run_rt_step(step_that_returns, nullptr);
  EXPECT_EQ(steps_run, 1);
}

TEST(RunRtStep, PanicInAStepIsARuntimeBug) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(velk::std::rt::seams::run_rt_step(step_that_panics, nullptr),
              testing::KilledBySignal(SIGABRT),
              "^fatal runtime error: initialization or cleanup bug, "
              "aborting\n" +
                  velk_test::stderr_end());
}

} // namespace
