// The checked tier: each unchecked operation of Vec, Box and Arc whose
// precondition does not hold panics, without unwinding, with its own
// message.
#include "tests/support/panic_report.h"

namespace {

constexpr velk_test::PanicCase CASES[] = {
    {"vec_set_len",
     "unsafe precondition violated: `Vec::set_len` past the capacity"},
    {"box_deref",
     "unsafe precondition violated: `Box::operator*` on a moved-from box"},
    {"box_arrow",
     "unsafe precondition violated: `Box::operator->` on a moved-from box"},
    {"arc_deref",
     "unsafe precondition violated: `Arc::operator*` on a moved-from Arc"},
    {"arc_arrow",
     "unsafe precondition violated: `Arc::operator->` on a moved-from Arc"},
};

TEST(CheckedTier, UncheckedContainerOperationsPanicOnABrokenPrecondition) {
  velk_test::expect_each_run_panics("alloc_vec_unchecked_access", CASES);
}

} // namespace
