// The panics of slicing WTF-8, from a child program.
#include <gtest/gtest.h>

#include "tests/support/panic_report.h"

namespace {

const velk_test::PanicCase CASES[] = {
    {"off_boundary",
     "index 0 and/or 2 in `a\xC3\xA9z` do not lie on character boundary"},
    {"reversed", "assertion failed: begin <= end"},
};

TEST(Wtf8, SlicingOffABoundaryPanics) {
  velk_test::expect_each_run_panics("alloc_wtf8_slice", CASES);
}

} // namespace
