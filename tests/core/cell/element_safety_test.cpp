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

void expect_all(const std::vector<es::CellSweep> &sweeps) {
  for (const es::CellSweep &s : sweeps) {
    SCOPED_TRACE(s.name);
    es::expect_report(s.report, s.can_fail);
  }
}

TEST(OnceCellElementSafety, EveryOperationSurvivesAFailingValue) {
  expect_all(es::once_cell_sweeps<OnceCell, Relocatable>("relocatable"));
  expect_all(es::once_cell_sweeps<OnceCell, MoveOnlyRelocation>("move_only"));
}

TEST(LazyCellElementSafety, ForceSurvivesAFailingConstructorOrValue) {
  expect_all(es::lazy_cell_sweeps<LazyCell, Relocatable>("relocatable"));
  expect_all(es::lazy_cell_sweeps<LazyCell, MoveOnlyRelocation>("move_only"));
}

} // namespace
