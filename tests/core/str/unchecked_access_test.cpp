// The checked tier: the unchecked element access of a slice and the
// unchecked substring of a text view panic, without unwinding, when their
// preconditions do not hold, reported at the caller's line; within them
// they do not.
#include "tests/support/panic_report.h"

namespace {

constexpr const char *CHILD = "core_str_unchecked_access";
constexpr const char *IN_CHILD = "[^\n]*unchecked_access\\.cpp";

constexpr const char *SLICE_MESSAGE =
    "unsafe precondition violated: `Slice::get_unchecked` index out of bounds";
constexpr const char *SUBSTR_MESSAGE =
    "unsafe precondition violated: `Str::substr_unchecked` range out of bounds "
    "or inside a character";

constexpr velk_test::PanicCase CASES[] = {
    {"slice_at_len", SLICE_MESSAGE, IN_CHILD},
    {"slice_far_past", SLICE_MESSAGE, IN_CHILD},
    {"const_slice_at_len", SLICE_MESSAGE, IN_CHILD},
    {"substr_past_end", SUBSTR_MESSAGE, IN_CHILD},
    {"substr_reversed", SUBSTR_MESSAGE, IN_CHILD},
    {"substr_start_inside_char", SUBSTR_MESSAGE, IN_CHILD},
    {"substr_end_inside_char", SUBSTR_MESSAGE, IN_CHILD},
};

TEST(CheckedTier, UncheckedViewsPanicOnABrokenPrecondition) {
  velk_test::expect_each_run_panics(CHILD, CASES);
}

TEST(CheckedTier, UncheckedViewsWithinTheirPreconditionsDoNotPanic) {
  velk_test::ChildResult r = velk_test::run_child_with_args(CHILD, {"within"});
  EXPECT_TRUE(r.exited()) << r.describe();
  EXPECT_EQ(r.exit_code(), 0);
  EXPECT_EQ(r.stderr_text, "");
}

} // namespace
