// The debug forms of the one-time cells, the locks and their guards, and
// the wait result.
#include <gtest/gtest.h>

#include "core/src/fmt/format_args.h"
#include "core/src/panicking.h"
#include "std/src/sync/lazy_lock.h"
#include "std/src/sync/once.h"
#include "std/src/sync/once_lock.h"
#include "std/src/sync/poison/condvar.h"
#include "std/src/sync/poison/mutex.h"
#include "std/src/sync/poison/rwlock.h"
#include "tests/support/catch_panic.h"
#include "tests/support/fmt_sink.h"

namespace {

using velk_test::try_render;
namespace sync = velk::std::sync;

// Takes each object through its states and compares the exact text rendered in each: a cell before
// and after it is filled, a lock while free, held and poisoned. Guards live in inner scopes so
// that the lock is free again for the next step, and poisoning is done by another thread that
// panics while holding a guard. This function is the lazy cell's constructor, so 42 in the text
// shows that it has run.
int forty_two() { return 42; }

TEST(SyncDebug, CellsShowTheirValueOnceTheyHoldOne) {
  sync::once_lock::OnceLock<int> cell;
  EXPECT_EQ(try_render<"{:?}">(cell), "OnceLock(<uninit>)");
  ASSERT_TRUE(cell.set(7).is_ok());
  EXPECT_EQ(try_render<"{:?}">(cell), "OnceLock(7)");
  EXPECT_EQ(try_render<"{:#?}">(cell), "OnceLock(\n    7,\n)");

  sync::lazy_lock::LazyLock<int> lazy(&forty_two);
  // Rendering does not run the constructor.
  EXPECT_EQ(try_render<"{:?}">(lazy), "LazyLock(<uninit>)");
  // Rendered twice because a first rendering that ran the constructor would show up here as 42.
  EXPECT_EQ(try_render<"{:?}">(lazy), "LazyLock(<uninit>)");
  (void)lazy.force();
  EXPECT_EQ(try_render<"{:?}">(lazy), "LazyLock(42)");

  sync::once::Once once;
  EXPECT_EQ(try_render<"{:?}">(once), "Once { .. }");
  // Starts true so that the check after the call also proves that the closure ran and stored
  // false.
  bool poisoned_seen = true;
  once.call_once_force([&](velk::std::sys::sync::once::futex::OnceState &s) {
    poisoned_seen = s.is_poisoned();
    EXPECT_EQ(try_render<"{:?}">(s), "OnceState { poisoned: false }");
  });
  EXPECT_FALSE(poisoned_seen);
}

TEST(SyncDebug, GuardsShowTheGuardedValue) {
  sync::poison::mutex::Mutex<int> m(5);
  {
    auto guard = m.lock().unwrap();
    EXPECT_EQ(try_render<"{:?}">(guard), "5");
    // The hex flag is passed on to the integer, and 5 reads the same in both bases.
    EXPECT_EQ(try_render<"{:x?}">(guard), "5");
  }
  sync::poison::rwlock::RwLock<velk::Option<int>> rw(velk::Some(3));
  {
    auto r = rw.read().unwrap();
    EXPECT_EQ(try_render<"{:?}">(r), "Some(3)");
  }
  {
    auto w = rw.write().unwrap();
    // An Option makes the forwarding visible: the alternate flag reaches the value and spreads it
    // over lines, while the guard adds no name of its own.
    EXPECT_EQ(try_render<"{:#?}">(w), "Some(\n    3,\n)");
  }
  EXPECT_EQ(try_render<"{:?}">(sync::poison::condvar::WaitTimeoutResult(true)),
            "WaitTimeoutResult(true)");
}

// The locks show their value without waiting: a guard this thread holds
// would deadlock a blocking read, so the value reads "<locked>" instead.
TEST(SyncDebug, LocksShowTheirValueUnlessAGuardKeepsItFromThem) {
  sync::poison::mutex::Mutex<int> m(5);
  EXPECT_EQ(try_render<"{:?}">(m), "Mutex { data: 5, poisoned: false, .. }");
  {
    auto guard = m.lock().unwrap();
    EXPECT_EQ(try_render<"{:?}">(m),
              "Mutex { data: <locked>, poisoned: false, .. }");
  }
  // Rendering released what it took.
  EXPECT_TRUE(m.try_lock().is_ok());
  EXPECT_EQ(try_render<"{:#?}">(m),
            "Mutex {\n    data: 5,\n    poisoned: false,\n    ..\n}");

  sync::poison::rwlock::RwLock<int> rw(3);
  EXPECT_EQ(try_render<"{:?}">(rw), "RwLock { data: 3, poisoned: false, .. }");
  {
    // A shared guard does not hide the value, since the rendering can take a second read lock
    // beside it; the write guard further down excludes that.
    auto reader = rw.read().unwrap();
    EXPECT_EQ(try_render<"{:?}">(rw),
              "RwLock { data: 3, poisoned: false, .. }");
  }
  {
    auto writer = rw.write().unwrap();
    EXPECT_EQ(try_render<"{:?}">(rw),
              "RwLock { data: <locked>, poisoned: false, .. }");
  }
  // A write lock needs every reader gone, so this fails if a rendering kept its read lock.
  EXPECT_TRUE(rw.try_write().is_ok());

  // A poisoned lock still shows its value, and is still unlocked after.
  const sync::poison::mutex::Mutex<int> &view = m;
  EXPECT_TRUE(velk_test::panics_on_a_thread([&] {
    auto g = m.lock().unwrap();
    velk::core::panicking::panic("gave up while holding the mutex");
  }));
  EXPECT_EQ(try_render<"{:?}">(view), "Mutex { data: 5, poisoned: true, .. }");
  // Poison makes try_lock return an error even though the mutex is free. The next line tells this
  // from a mutex that is held, and would itself fail if the error discarded here still kept the
  // lock.
  EXPECT_TRUE(m.try_lock().is_err());
  EXPECT_TRUE(m.try_lock().error_ref().is_poisoned());
  EXPECT_TRUE(velk_test::panics_on_a_thread([&] {
    auto g = rw.write().unwrap();
    velk::core::panicking::panic("gave up while writing");
  }));
  // The poison flag changes only its own field: the value 3 is still shown, not "<locked>",
  // because the panicking thread's guard was released during unwinding.
  EXPECT_EQ(try_render<"{:?}">(rw), "RwLock { data: 3, poisoned: true, .. }");
}

} // namespace
