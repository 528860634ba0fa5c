// Duration's contract violations end the process with their panic messages.
#include <csignal>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/panic_report.h"

namespace {

struct PanicCase {
  const char *operation;
  const char *message;
};

constexpr PanicCase PANIC_CASES[] = {
    {"new", "overflow in Duration::new"},
    {"add", "overflow when adding durations"},
    {"sub", "overflow when subtracting durations"},
    {"mul", "overflow when multiplying duration by scalar"},
    {"div", "divide by zero error when dividing duration by scalar"},
    {"from_secs_negative",
     "cannot convert float seconds to Duration: value is negative"},
    {"from_secs_nan",
     "cannot convert float seconds to Duration: value is either too big or "
     "NaN"},
    {"mul_f64_overflow",
     "cannot convert float seconds to Duration: value is either too big or "
     "NaN"},
};

TEST(DurationPanic, EachBrokenContractPanicsWithItsMessage) {
  for (const PanicCase &c : PANIC_CASES) {
    SCOPED_TRACE(c.operation);
    velk_test::ChildResult r = velk_test::run_child_with_args(
        "core_time_duration_panic", {c.operation});
    EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
    // The location varies with the build; the message line is exact.
    std::regex report(velk_test::panic_report(c.message));
    EXPECT_TRUE(std::regex_search(r.stderr_text, report)) << r.stderr_text;
  }
}

} // namespace
