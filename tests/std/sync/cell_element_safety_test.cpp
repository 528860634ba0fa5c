// The thread-shared cells when the value's construction, copy or move, or
// the lazy lock's constructor, fails at any point: every instance made is
// destroyed once and the cell keeps a consistent state; and the injected
// panic of the element kit itself.
#include "std/src/sync/lazy_lock.h"
#include "std/src/sync/once_lock.h"
#include "tests/support/cell_element_safety.h"
#include "tests/support/element_safety_check.h"

#include "std/src/panic/catch_unwind.h"
#include "std/src/panicking/panic_count.h"
#include "std/src/panicking/payloads.h"
#include "std/src/thread/panicking.h"

#include <gtest/gtest.h>
#include <string_view>

namespace {

namespace es = velk_test::element_safety;
using velk::std::sync::LazyLock;
using velk::std::sync::OnceLock;
using velk_test::throwing::MoveOnlyRelocation;
using velk_test::throwing::Relocatable;

// A failure injected while FailWithPanics lives is a real panic: it
// unwinds to catch_unwind with the kit's message, the element under
// construction leaves nothing behind, and the thread is done panicking.
TEST(ElementKit, InjectedFailureIsAPanicWhileFailWithPanicsLives) {
  namespace throwing = velk_test::throwing;
  const long live_before = throwing::state.live;
  {
    es::FailWithPanics panics;
    throwing::arm(0);
    auto r = velk::std::panic::catch_unwind([] { Relocatable e(1); });
    throwing::disarm();
    ASSERT_TRUE(r.is_err());
    velk::Str text =
        velk::std::panicking::payload_as_str(r.error_ref().as_ref());
    EXPECT_EQ(std::string_view(text.as_ptr(), text.len()),
              throwing::INJECTED_PANIC);
    EXPECT_FALSE(velk::std::thread::panicking());
    EXPECT_EQ(velk::std::panicking::panic_count::get_count(), 0u);
  }
  EXPECT_EQ(throwing::state.live, live_before);
  EXPECT_EQ(throwing::state.fail_with, throwing::FailWith::Throw);
  // Thrown again once it is gone.
  throwing::arm(0);
  EXPECT_THROW(Relocatable(1), throwing::Injected);
  throwing::disarm();
}

TEST(OnceLockElementSafety, EveryOperationSurvivesAFailingValue) {
  es::for_each_failure_kind([] {
    es::expect_sweeps(
        es::once_cell_sweeps<OnceLock, Relocatable>("relocatable"));
    es::expect_sweeps(
        es::once_cell_sweeps<OnceLock, MoveOnlyRelocation>("move_only"));
  });
}

TEST(LazyLockElementSafety, ForceSurvivesAFailingConstructorOrValue) {
  es::for_each_failure_kind([] {
    es::expect_sweeps(
        es::lazy_cell_sweeps<LazyLock, Relocatable>("relocatable"));
    es::expect_sweeps(
        es::lazy_cell_sweeps<LazyLock, MoveOnlyRelocation>("move_only"));
  });
}

} // namespace
