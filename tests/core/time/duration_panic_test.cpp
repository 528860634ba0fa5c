// Duration's contract violations end the process with their panic messages.
// The constructor and the named operations report their caller's location;
// the operators, which cannot take one, report the header they are defined
// in, named relative to the source root rather than by the build machine's
// path.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/panic_report.h"

namespace {

using velk_test::PanicCase;

constexpr const char *CALLER = "tests/core/time/child/duration_panic\\.cpp";
constexpr const char *LIB = "core/src/time\\.h";

constexpr PanicCase PANIC_CASES[] = {
    {"new", "overflow in Duration::new", CALLER},
    {"add", "overflow when adding durations", LIB},
    {"sub", "overflow when subtracting durations", LIB},
    {"mul", "overflow when multiplying duration by scalar", LIB},
    {"div", "divide by zero error when dividing duration by scalar", LIB},
    {"from_secs_negative",
     "cannot convert float seconds to Duration: value is negative", CALLER},
    {"from_secs_nan",
     "cannot convert float seconds to Duration: value is either too big or "
     "NaN",
     CALLER},
    {"mul_f64_overflow",
     "cannot convert float seconds to Duration: value is either too big or "
     "NaN",
     CALLER},
};

TEST(DurationPanic, EachBrokenContractPanicsWithItsMessage) {
  velk_test::expect_each_run_panics("core_time_duration_panic", PANIC_CASES);
}

} // namespace
