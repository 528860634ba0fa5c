// The panic counters: what a panic, the end of its hook and its catch do to
// the process-wide and the per-thread count, and what a panic inside the
// hook is refused with.
#include "std/src/panicking/panic_count.h"

#include <gtest/gtest.h>
#include <thread>

#include "std/src/thread/panicking.h"

namespace {

namespace panic_count = velk::std::panicking::panic_count;
using panic_count::MustAbort;

velk::u64 global_count() {
  return panic_count::GLOBAL_PANIC_COUNT.load(velk::atomic::SeqCst) &
         ~panic_count::ALWAYS_ABORT_FLAG;
}

TEST(PanicCount, APanicAndItsCatchLeaveBothCountsAsTheyWere) {
  ASSERT_EQ(panic_count::get_count(), 0u);
  ASSERT_EQ(global_count(), 0u);
  EXPECT_TRUE(panic_count::count_is_zero());
  EXPECT_FALSE(velk::std::thread::panicking());

  EXPECT_TRUE(panic_count::increase(true).is_none());
  EXPECT_EQ(panic_count::get_count(), 1u);
  EXPECT_EQ(global_count(), 1u);
  EXPECT_FALSE(panic_count::count_is_zero());
  EXPECT_TRUE(velk::std::thread::panicking());

  // Inside the hook a second panic is refused, and not counted on the
  // thread (the process-wide count is raised all the same).
  velk::Option<MustAbort> again = panic_count::increase(true);
  ASSERT_TRUE(again.is_some());
  EXPECT_EQ(*again, MustAbort::PanicInHook);
  EXPECT_EQ(panic_count::get_count(), 1u);
  EXPECT_EQ(global_count(), 2u);
  panic_count::GLOBAL_PANIC_COUNT.fetch_sub(1, velk::atomic::SeqCst);

  // After the hook, a panic while unwinding (a destructor's) counts 2.
  panic_count::finished_panic_hook();
  EXPECT_TRUE(panic_count::increase(true).is_none());
  EXPECT_EQ(panic_count::get_count(), 2u);
  panic_count::finished_panic_hook();

  panic_count::decrease();
  panic_count::decrease();
  EXPECT_EQ(panic_count::get_count(), 0u);
  EXPECT_EQ(global_count(), 0u);
  EXPECT_TRUE(panic_count::count_is_zero());
  EXPECT_FALSE(velk::std::thread::panicking());
}

TEST(PanicCount, ARethrowLeavesTheHookMarkClear) {
  // resume_unwind counts the panic without entering the hook, so a panic
  // raised while it unwinds is not taken for one inside the hook.
  EXPECT_TRUE(panic_count::increase(false).is_none());
  EXPECT_TRUE(panic_count::increase(true).is_none());
  EXPECT_EQ(panic_count::get_count(), 2u);
  panic_count::decrease();
  panic_count::decrease();
  EXPECT_EQ(panic_count::get_count(), 0u);
}

TEST(PanicCount, AnotherThreadsPanicIsNotThisThreads) {
  EXPECT_TRUE(panic_count::increase(true).is_none());
  bool other_saw_panicking = true;
  velk::usize other_count = 99;
  std::thread other([&] {
    // The process-wide count says someone panics; the slow path says who.
    other_saw_panicking = velk::std::thread::panicking();
    other_count = panic_count::get_count();
  });
  other.join();
  EXPECT_FALSE(other_saw_panicking);
  EXPECT_EQ(other_count, 0u);
  EXPECT_TRUE(velk::std::thread::panicking());
  panic_count::finished_panic_hook();
  panic_count::decrease();
}

} // namespace
