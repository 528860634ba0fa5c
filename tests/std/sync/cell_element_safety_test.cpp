// The thread-shared cells when the value's construction, copy or move, or
// the lazy lock's constructor, fails at any point: every instance made is
// destroyed once and the cell keeps a consistent state.
#include "std/src/sync/lazy_lock.h"
#include "std/src/sync/once_lock.h"
#include "tests/support/cell_element_safety.h"
#include "tests/support/element_safety_check.h"

#include <gtest/gtest.h>

namespace {

namespace es = velk_test::element_safety;
using velk::std::sync::LazyLock;
using velk::std::sync::OnceLock;
using velk_test::throwing::MoveOnlyRelocation;
using velk_test::throwing::Relocatable;

TEST(OnceLockElementSafety, EveryOperationSurvivesAFailingValue) {
  es::expect_sweeps(es::once_cell_sweeps<OnceLock, Relocatable>("relocatable"));
  es::expect_sweeps(
      es::once_cell_sweeps<OnceLock, MoveOnlyRelocation>("move_only"));
}

TEST(LazyLockElementSafety, ForceSurvivesAFailingConstructorOrValue) {
  es::expect_sweeps(es::lazy_cell_sweeps<LazyLock, Relocatable>("relocatable"));
  es::expect_sweeps(
      es::lazy_cell_sweeps<LazyLock, MoveOnlyRelocation>("move_only"));
}

} // namespace
