// Tests of the single-threaded lazy value: one constructor run, constant
// initialisation, what it destroys, and the poisoned state a reentrant
// access finds.
#include "core/src/cell/lazy.h"

#include <csignal>

#include <gtest/gtest.h>

#include "tests/support/death_test.h"
#include "tests/support/live_counts.h"
#include "tests/support/panic_report.h"

namespace {

using velk::core::cell::LazyCell;

int static_runs = 0;
// The result tells which run made it: 100 from the first, 200 from a second.
int make_static() { return ++static_runs * 100; }

// constinit makes the build fail if the cell needed code at startup to initialise it.
constinit LazyCell<int> STATIC_LAZY(&make_static);
static_assert(std::is_trivially_destructible_v<LazyCell<int>>);

TEST(LazyCell, ConstructsOnFirstForceOnly) {
  // Has to come before any force: get only looks, so the cell stays empty and the run count stays
  // at 0.
  EXPECT_TRUE(STATIC_LAZY.get().is_none());
  EXPECT_EQ(static_runs, 0);
  EXPECT_EQ(STATIC_LAZY.force(), 100);
  EXPECT_EQ(*STATIC_LAZY, 100);
  STATIC_LAZY.force_mut() = 7;
  // The 7 written through force_mut is in the cell itself, and the count below shows that no
  // access ran the constructor again.
  EXPECT_EQ(*STATIC_LAZY.get(), 7);
  EXPECT_EQ(static_runs, 1);
}

// Works in constant evaluation too.
constexpr int forced_twice() {
  int runs = 0;
  auto make = [&runs] { return ++runs; };
  LazyCell<int, decltype(make)> cell(make);
  // With one run this is 1 + 1 * 10 + 1 * 100 = 111.
  return cell.force() + cell.force() * 10 + runs * 100;
}
static_assert(forced_twice() == 111);

using Counts = velk_test::LiveCounts;
using Value = velk_test::CountedValue;
using Constructor = velk_test::CountedConstructor;

TEST(LazyCell, DestroysTheConstructorOrTheValueWhicheverItHolds) {
  Counts counts;
  {
    LazyCell<Value, Constructor> unforced{Constructor(&counts)};
    LazyCell<Value, Constructor> forced{Constructor(&counts)};
    (void)forced.force();
    // One constructor is left, in the unforced cell; forcing the other cell replaced its
    // constructor with a value.
    EXPECT_EQ(counts.constructors, 1);
    EXPECT_EQ(counts.values, 1);
  }
  EXPECT_EQ(counts.constructors, 0);
  EXPECT_EQ(counts.values, 0);
}

// Declared first because the cell and the function name each other.
int force_self();
LazyCell<int> SELF_REFERENCING(&force_self);
int force_self() { return SELF_REFERENCING.force() + 1; }

TEST(LazyCell, ForceFromInsideItsOwnConstructorFindsItPoisoned) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(velk_test::exit_on_panic([] { (void)SELF_REFERENCING.force(); }),
              testing::ExitedWithCode(velk_test::PANIC_EXIT_CODE),
              "^" +
                  velk_test::panic_report(
                      "LazyCell instance has previously been poisoned",
                      "[^\n]*lazy_cell_test\\.cpp") +
                  velk_test::stderr_end());
}

} // namespace
