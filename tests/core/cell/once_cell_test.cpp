// Tests of the single-threaded write-once cell: setting, initialisation and
// its retry after an error, use in constant evaluation, and the reentrant
// initialisation panic.
#include "core/src/cell/once.h"

#include <csignal>
#include <cstdio>

#include <gtest/gtest.h>

#include "tests/support/death_test.h"
#include "tests/support/panic_report.h"

namespace {

using velk::Result;
using velk::core::cell::OnceCell;

// The whole protocol also runs at compile time.
constexpr int compile_time_round_trip() {
  // The negative results mark which check failed, since a failed static_assert could not say so
  // otherwise.
  OnceCell<int> cell;
  if (cell.get().is_some())
    return -1;
  int first = cell.get_or_init([] { return 3; });
  int second = cell.get_or_init([] { return 4; });
  if (cell.set(5).is_ok())
    return -2;
  // The second call returns the stored 3, so 3 * 10 + 3 = 33; had its closure run and replaced the
  // value, this would be 34.
  return first * 10 + second;
}
static_assert(compile_time_round_trip() == 33);

constinit OnceCell<int> STATIC_CELL;

// The steps build on one static cell, so their order matters: the first check needs it still
// empty.
TEST(OnceCell, SetFillsOnceAndHandsLaterValuesBack) {
  EXPECT_TRUE(STATIC_CELL.get().is_none());
  EXPECT_TRUE(STATIC_CELL.set(1).is_ok());
  // A refused set gives the rejected 2 back as the error and leaves the stored 1 alone.
  Result<velk::Unit, int> again = STATIC_CELL.set(2);
  ASSERT_TRUE(again.is_err());
  EXPECT_EQ(again.error_ref(), 2);
  EXPECT_EQ(*STATIC_CELL.get(), 1);
  *STATIC_CELL.get_mut() = 6;
  EXPECT_EQ(*STATIC_CELL.get(), 6);
}

TEST(OnceCell, FallibleInitialiserIsRetriedAfterAnError) {
  OnceCell<int> cell;
  int calls = 0;
  auto failing = [&]() -> Result<int, char> {
    ++calls;
    return velk::Err('x');
  };
  auto succeeding = [&]() -> Result<int, char> {
    ++calls;
    return velk::Ok(9);
  };
  Result<const int *, char> r = cell.get_or_try_init(failing);
  ASSERT_TRUE(r.is_err());
  EXPECT_EQ(r.error_ref(), 'x');
  EXPECT_TRUE(cell.get().is_none());
  r = cell.get_or_try_init(succeeding);
  ASSERT_TRUE(r.is_ok());
  EXPECT_EQ(*r.value_ref(), 9);
  // The cell is full by now, so the failing closure is not called: the result is ok, points at the
  // stored value, and calls stays at 2.
  r = cell.get_or_try_init(failing);
  ASSERT_TRUE(r.is_ok());
  EXPECT_EQ(r.value_ref(), &*cell.get());
  EXPECT_EQ(calls, 2);
}

TEST(OnceCell, TakeEmptiesTheCell) {
  OnceCell<int> cell;
  (void)cell.get_or_init([] { return 4; });
  velk::Option<int> taken = cell.take();
  ASSERT_TRUE(taken.is_some());
  EXPECT_EQ(*taken, 4);
  EXPECT_TRUE(cell.get().is_none());
  // Taking from an empty cell gives none and does not panic.
  EXPECT_TRUE(cell.take().is_none());
}

// The outer value is made after the inner initialisation already filled the
// cell; it is dropped (its destructor reports) before the panic.
struct Loud {
  int v;
  explicit Loud(int x) : v(x) {}
  // Zeroing the source marks it as moved from. Without that, each move would leave a shell that
  // also prints "dropped 2" and breaks the exact match on stderr.
  Loud(Loud &&o) noexcept : v(o.v) { o.v = 0; }
  ~Loud() {
    if (v != 0)
      std::fprintf(stderr, "dropped %d\n", v);
  }
};

// At namespace scope, so that the closures below can reach it without a capture.
OnceCell<Loud> REENTERED;

TEST(OnceCell, InitialiserThatFillsItsOwnCellPanics) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(velk_test::exit_on_panic([] {
                (void)REENTERED.get_or_init([] {
                  (void)REENTERED.get_or_init([] { return Loud(1); });
                  // By now the cell holds Loud(1), so this value has nowhere to go. Only its drop
                  // is expected in the output, with no line for Loud(1).
                  return Loud(2);
                });
              }),
              testing::ExitedWithCode(velk_test::PANIC_EXIT_CODE),
              "^dropped 2\n" +
                  velk_test::panic_report("reentrant init",
                                          "[^\n]*once_cell_test\\.cpp") +
                  velk_test::stderr_end());
}

} // namespace
