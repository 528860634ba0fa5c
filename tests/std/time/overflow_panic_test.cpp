// The panicking time operators end the process with their fixed messages;
// the wall clock uses the monotonic clock's wording. An operator cannot take
// its caller's location, so it reports the library's own source, named
// relative to the source root rather than by the build machine's path.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/panic_report.h"

namespace {

constexpr const char *ADD = "overflow when adding duration to instant";
constexpr const char *SUB = "overflow when subtracting duration from instant";
constexpr const char *LIB = "std/src/time\\.cpp";

using velk_test::PanicCase;

constexpr PanicCase PANIC_CASES[] = {
    {"instant_add", ADD, LIB},     {"instant_add_assign", ADD, LIB},
    {"instant_sub", SUB, LIB},     {"instant_sub_assign", SUB, LIB},
    {"system_time_add", ADD, LIB}, {"system_time_add_assign", ADD, LIB},
    {"system_time_sub", SUB, LIB}, {"system_time_sub_assign", SUB, LIB},
};

TEST(TimeOverflowPanic, OperatorsPanicWithTheirMessages) {
  velk_test::expect_each_run_panics("std_time_overflow_panic", PANIC_CASES);
}

TEST(TimeOverflowPanic, UnknownOperationDoesNotPanic) {
  // The child's own control path: it exits normally when nothing overflows.
  velk_test::ChildResult r =
      velk_test::run_child_with_args("std_time_overflow_panic", {"none"});
  EXPECT_EQ(r.exit_code(), 3) << r.describe();
  EXPECT_EQ(r.stderr_text, "");
}

} // namespace
