// Duration's contract violations end the process with their panic messages.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/panic_report.h"

namespace {

using velk_test::PanicCase;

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
  velk_test::expect_each_run_panics("core_time_duration_panic", PANIC_CASES);
}

} // namespace
