// The checked tier: every unchecked accessor of Option and Result whose
// precondition does not hold panics, without unwinding, with its own message.
#include "tests/support/panic_report.h"

namespace {

// Each row pairs the name of a case with the panic message that its run must report, and the one
// test hands the whole table to `expect_each_run_panics`. The const, reference and niche rows
// repeat the messages of the plain ones, so the wording must not depend on which form of Option or
// Result is held. Rewording a message in the library means changing each row that quotes it.
constexpr velk_test::PanicCase CASES[] = {
    {"option_deref",
     "unsafe precondition violated: `Option::operator*` on a `None` value"},
    {"option_deref_const",
     "unsafe precondition violated: `Option::operator*` on a `None` value"},
    {"option_arrow",
     "unsafe precondition violated: `Option::operator->` on a `None` value"},
    {"option_ref_deref",
     "unsafe precondition violated: `Option::operator*` on a `None` value"},
    {"option_ref_arrow",
     "unsafe precondition violated: `Option::operator->` on a `None` value"},
    {"result_value_ref",
     "unsafe precondition violated: `Result::value_ref()` on an `Err` value"},
    {"result_take_value",
     "unsafe precondition violated: `Result::take_value()` on an `Err` value"},
    {"result_error_ref",
     "unsafe precondition violated: `Result::error_ref()` on an `Ok` value"},
    {"result_take_error",
     "unsafe precondition violated: `Result::take_error()` on an `Ok` value"},
    {"niche_value_ref",
     "unsafe precondition violated: `Result::value_ref()` on an `Err` value"},
    {"niche_take_value",
     "unsafe precondition violated: `Result::take_value()` on an `Err` value"},
    {"niche_error_ref",
     "unsafe precondition violated: `Result::error_ref()` on an `Ok` value"},
    {"niche_take_error",
     "unsafe precondition violated: `Result::take_error()` on an `Ok` value"},
};

// A panic does not unwind, so the cases cannot share one process: the first would end it.
TEST(CheckedTier, UncheckedAccessorsPanicOnABrokenPrecondition) {
  velk_test::expect_each_run_panics("core_result_unchecked_access", CASES);
}

} // namespace
