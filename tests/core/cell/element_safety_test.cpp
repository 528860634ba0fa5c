// The single-threaded cells when the value's construction, copy or move, or
// the lazy cell's constructor, fails at any point: every instance made is
// destroyed once and the cell keeps a consistent state.
#include "core/src/cell/lazy.h"
#include "core/src/cell/once.h"
#include "tests/support/cell_element_safety.h"
#include "tests/support/element_safety_check.h"

#include <gtest/gtest.h>

namespace {

namespace es = velk_test::element_safety;
using velk::core::cell::LazyCell;
using velk::core::cell::OnceCell;
using velk_test::throwing::MoveOnlyRelocation;
using velk_test::throwing::Relocatable;

TEST(OnceCellElementSafety, EveryOperationSurvivesAFailingValue) {
  es::for_each_failure_kind([] {
    es::expect_sweeps(
        es::once_cell_sweeps<OnceCell, Relocatable>("relocatable"));
    es::expect_sweeps(
        es::once_cell_sweeps<OnceCell, MoveOnlyRelocation>("move_only"));
  });
}

TEST(LazyCellElementSafety, ForceSurvivesAFailingConstructorOrValue) {
  es::for_each_failure_kind([] {
    es::expect_sweeps(
        es::lazy_cell_sweeps<LazyCell, Relocatable>("relocatable"));
    es::expect_sweeps(
        es::lazy_cell_sweeps<LazyCell, MoveOnlyRelocation>("move_only"));
  });
}

} // namespace
