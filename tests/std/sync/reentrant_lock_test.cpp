// Tests of the reentrant lock: nesting depth and its release order, owner
// ids, other threads blocked until the count returns to 0, try_lock, the
// count limit, and mutual exclusion under load.
#include "std/src/sync/reentrant_lock.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/catch_panic.h"

#include "std/src/thread/current/id.h"
#include "tests/std/sync/eventually.h"

namespace {

using velk::std::sync::ReentrantLock;
namespace current_id = velk::std::thread::current::id;
namespace mutex_futex = velk::std::sys::sync::mutex::futex;

// The lock's bookkeeping, read (and for the limit tests written) from
// outside through its protected fields.
template <class T> struct Inspected : ReentrantLock<T> {
  using ReentrantLock<T>::ReentrantLock;
  std::uint64_t owner_id() const {
    return this->owner.load(velk::atomic::SeqCst);
  }
  std::uint32_t count() const { return this->lock_count; }
  std::uint32_t mutex_word() const { return this->mutex.state(); }
  void set_count(std::uint32_t c) { this->lock_count = c; }
};

constinit ReentrantLock<int> STATIC_LOCK(5);
static_assert(std::is_trivially_destructible_v<ReentrantLock<int>>);

TEST(ReentrantLock, ConstantInitialisedAndUsable) {
  auto guard = STATIC_LOCK.lock();
  EXPECT_EQ(*guard, 5);
}

TEST(ReentrantLock, NestedHoldsCountUpAndReleaseInReverse) {
  Inspected<int> lock(1);
  std::uint64_t me = current_id::get_or_init().as_u64();
  EXPECT_EQ(lock.owner_id(), 0u);
  {
    auto a = lock.lock();
    EXPECT_EQ(lock.owner_id(), me);
    EXPECT_EQ(lock.count(), 1u);
    EXPECT_EQ(lock.mutex_word(), mutex_futex::Mutex::LOCKED);
    {
      auto b = lock.lock();
      velk::Option<velk::std::sync::ReentrantLockGuard<int>> c =
          lock.try_lock();
      ASSERT_TRUE(c.is_some());
      EXPECT_EQ(lock.count(), 3u);
      EXPECT_EQ(&**c, &*a);
    }
    EXPECT_EQ(lock.count(), 1u);
    EXPECT_EQ(lock.owner_id(), me);
    EXPECT_EQ(lock.mutex_word(), mutex_futex::Mutex::LOCKED);
  }
  EXPECT_EQ(lock.owner_id(), 0u);
  EXPECT_EQ(lock.mutex_word(), mutex_futex::Mutex::UNLOCKED);
}

TEST(ReentrantLock, FirstLockGivesAThreadWithoutIdItsId) {
  Inspected<int> lock(0);
  std::thread([&] {
    ASSERT_TRUE(current_id::get().is_none());
    auto guard = lock.lock();
    ASSERT_TRUE(current_id::get().is_some());
    EXPECT_EQ(lock.owner_id(), current_id::get()->as_u64());
  }).join();
}

// Another thread gets the lock only when the holder has given back every
// hold; until then try_lock fails at once and lock sleeps.
TEST(ReentrantLock, OtherThreadWaitsUntilEveryHoldIsGivenBack) {
  Inspected<int> lock(0);
  auto outer = velk::Option<velk::std::sync::ReentrantLockGuard<int>>(
      velk::Some(lock.lock()));
  auto inner = velk::Option<velk::std::sync::ReentrantLockGuard<int>>(
      velk::Some(lock.lock()));
  std::atomic<bool> try_failed{false};
  std::atomic<bool> acquired{false};
  std::uint64_t other_id = 0;
  std::thread other([&] {
    try_failed = lock.try_lock().is_none();
    auto guard = lock.lock();
    other_id = current_id::get_or_init().as_u64();
    EXPECT_EQ(lock.count(), 1u);
    acquired = true;
  });
  // The other thread marks the mutex contended when it goes to sleep.
  ASSERT_TRUE(velk_test::eventually(
      [&] { return lock.mutex_word() == mutex_futex::Mutex::CONTENDED; }));
  EXPECT_TRUE(try_failed.load());
  outer.reset(); // released out of order: the count is what matters
  velk_test::settle();
  EXPECT_FALSE(acquired.load());
  EXPECT_EQ(lock.count(), 1u);
  inner.reset();
  other.join();
  EXPECT_TRUE(acquired.load());
  EXPECT_NE(other_id, current_id::get_or_init().as_u64());
  EXPECT_EQ(lock.owner_id(), 0u);
}

TEST(ReentrantLock, TryLockFailsInsteadOfOverflowingTheCount) {
  Inspected<int> lock(0);
  auto guard = lock.lock();
  lock.set_count(std::numeric_limits<std::uint32_t>::max());
  EXPECT_TRUE(lock.try_lock().is_none());
  EXPECT_EQ(lock.count(), std::numeric_limits<std::uint32_t>::max());
  lock.set_count(1);
}

TEST(ReentrantLock, LockPanicsWhenTheCountWouldOverflow) {
  Inspected<int> lock(0);
  auto guard = lock.lock();
  lock.set_count(std::numeric_limits<std::uint32_t>::max());
  std::optional<velk_test::CaughtPanic> panic =
      velk_test::catch_panic([&] { auto again = lock.lock(); });
  ASSERT_TRUE(panic.has_value());
  EXPECT_EQ(panic->message, "lock count overflow in reentrant mutex");
  // Reported at the caller of lock, and the count is left as it was.
  EXPECT_EQ(panic->file, "tests/std/sync/reentrant_lock_test.cpp");
  EXPECT_EQ(lock.count(), std::numeric_limits<std::uint32_t>::max());
  lock.set_count(1);
}

// Threads take the lock twice over and update a plain counter inside: a
// lost update or a torn hold shows up in the total.
struct Counter {
  mutable std::uint64_t n = 0;
  mutable int depth = 0;
};

TEST(ReentrantLock, NestedHoldsExcludeOtherThreads) {
  constexpr int THREADS = 4;
  constexpr int ITERATIONS = VELK_TEST_UNDER_EMULATOR ? 2000 : 20000;
  ReentrantLock<Counter> lock;
  std::vector<std::thread> threads;
  std::atomic<int> overlaps{0};
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < ITERATIONS; ++i) {
        auto outer = lock.lock();
        if (outer->depth != 0)
          overlaps.fetch_add(1);
        ++outer->depth;
        {
          auto inner = lock.lock();
          ++inner->n;
        }
        ++outer->n;
        --outer->depth;
      }
    });
  }
  for (std::thread &th : threads)
    th.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(lock.lock()->n,
            static_cast<std::uint64_t>(2 * THREADS * ITERATIONS));
}

} // namespace
