// The last-resort reports: one line on standard error, then SIGABRT.
#include "std/src/rt/fatal.h"

#include "alloc/src/boxed/any.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>

namespace {

// qemu-user adds a note of its own when the process dies of a signal.
const std::string ABORT_NOTE =
    VELK_TEST_UNDER_EMULATOR
        ? "(qemu: uncaught target signal 6 \\(Aborted\\) - core dumped\n)?"
        : "";

TEST(FatalRuntimeError, WritesOneLineAndAborts) {
  EXPECT_EXIT(velk::std::rt::fatal_runtime_error("the sky fell"),
              testing::KilledBySignal(SIGABRT),
              "^fatal runtime error: the sky fell, aborting\n" + ABORT_NOTE +
                  "$");
}

TEST(HandleRtPanic, ReportsInitializationOrCleanupBug) {
  EXPECT_EXIT(
      velk::std::rt::handle_rt_panic(velk::alloc::boxed::BoxAny::make<int>(0)),
      testing::KilledBySignal(SIGABRT),
      "^fatal runtime error: initialization or cleanup bug, "
      "aborting\n" +
          ABORT_NOTE + "$");
}

} // namespace
