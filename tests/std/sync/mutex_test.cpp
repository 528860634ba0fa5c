// Tests of the futex mutex: its three word states, blocking and wake-ups,
// and mutual exclusion under load.
#include "std/src/sys/sync/mutex/futex.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <type_traits>
#include <vector>

#include "tests/std/sync/eventually.h"
#include "tests/std/sync/stress_scale.h"
#include "gtest/gtest.h"

namespace {

using velk::std::sys::sync::mutex::futex::Mutex;

// The lock is its futex word and nothing more; an added field would break this.
static_assert(sizeof(Mutex) == sizeof(std::atomic<uint32_t>));
static_assert(alignof(Mutex) == alignof(std::atomic<uint32_t>));

// Static storage without construction: all-zero is unlocked.
constinit Mutex STATIC_MUTEX;

// Without a second thread the word goes from UNLOCKED to LOCKED and back, and never becomes
// CONTENDED.
TEST(Mutex, StaticMutexStartsUnlocked) {
  EXPECT_EQ(STATIC_MUTEX.state(), Mutex::UNLOCKED);
  STATIC_MUTEX.lock();
  EXPECT_EQ(STATIC_MUTEX.state(), Mutex::LOCKED);
  STATIC_MUTEX.unlock();
  EXPECT_EQ(STATIC_MUTEX.state(), Mutex::UNLOCKED);
}

TEST(Mutex, TryLockFailsWhileHeld) {
  Mutex m;
  ASSERT_TRUE(m.try_lock());
  EXPECT_EQ(m.state(), Mutex::LOCKED);
  // The mutex is not recursive: the holder's own second try fails too. A failed try does not mark
  // the word either, so it still reads LOCKED afterwards.
  EXPECT_FALSE(m.try_lock());
  bool other_thread_got_it = true;
  // The temporary thread is joined within the statement, so the plain bool is written before it is
  // read.
  std::thread([&] { other_thread_got_it = m.try_lock(); }).join();
  EXPECT_FALSE(other_thread_got_it);
  EXPECT_EQ(m.state(), Mutex::LOCKED);
  m.unlock();
  EXPECT_EQ(m.state(), Mutex::UNLOCKED);
  EXPECT_TRUE(m.try_lock());
  m.unlock();
}

TEST(Mutex, BlockedLockerMarksTheWordContended) {
  Mutex m;
  m.lock();
  EXPECT_EQ(m.state(), Mutex::LOCKED);
  std::atomic<bool> acquired{false};
  // Keeps the locker inside the lock after it acquires it, so that the main thread can read the
  // state before the unlock.
  std::atomic<bool> release{false};
  std::thread locker([&] {
    m.lock();
    acquired = true;
    while (!release.load())
      std::this_thread::yield();
    m.unlock();
  });
  // The second thread spins, then marks the word before it sleeps.
  ASSERT_TRUE(
      velk_test::eventually([&] { return m.state() == Mutex::CONTENDED; }));
  // Gives the locker time to get in wrongly; acquired must still be false while the main thread
  // holds the lock.
  velk_test::settle();
  EXPECT_FALSE(acquired.load());
  m.unlock();
  ASSERT_TRUE(velk_test::eventually([&] { return acquired.load(); }));
  // A thread that slept takes the lock as CONTENDED, though nobody waits.
  EXPECT_EQ(m.state(), Mutex::CONTENDED);
  release = true;
  locker.join();
  EXPECT_EQ(m.state(), Mutex::UNLOCKED);
}

TEST(Mutex, UnlockHandsOverToOneWaiterAtATime) {
  constexpr int WAITERS = 3;
  Mutex m;
  m.lock();
  std::atomic<int> inside{0};
  std::atomic<int> entered{0};
  // Threads take tickets 0, 1 and 2 in order of entry, and ticket n may leave once this exceeds n.
  // Raising it by one therefore lets out just the current holder.
  std::atomic<int> allowed_to_leave{0};
  std::atomic<int> max_inside{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < WAITERS; ++i)
    threads.emplace_back([&] {
      m.lock();
      int now = inside.fetch_add(1) + 1;
      int seen = max_inside.load();
      // Raises the maximum without a lock: a failed exchange reloads seen, and the loop ends once
      // the stored maximum is at least now.
      while (now > seen && !max_inside.compare_exchange_weak(seen, now)) {
      }
      int ticket = entered.fetch_add(1);
      while (allowed_to_leave.load() <= ticket)
        std::this_thread::yield();
      inside.fetch_sub(1);
      m.unlock();
    });
  // CONTENDED proves that one waiter has marked the word, not that all three have. A thread that
  // arrives later simply blocks in lock, so the counts below still hold.
  ASSERT_TRUE(
      velk_test::eventually([&] { return m.state() == Mutex::CONTENDED; }));
  velk_test::settle();
  EXPECT_EQ(entered.load(), 0);
  m.unlock();
  // With released at 0, one thread must have entered and stay alone; the step at the end then lets
  // it unlock, which must bring in the second. A lost wake-up shows as a time-out here.
  for (int released = 0; released < WAITERS; ++released) {
    ASSERT_TRUE(
        velk_test::eventually([&] { return entered.load() == released + 1; }));
    velk_test::settle();
    // Still exactly one inside: the others keep sleeping.
    EXPECT_EQ(entered.load(), released + 1);
    EXPECT_EQ(inside.load(), 1);
    allowed_to_leave.fetch_add(1);
  }
  for (std::thread &t : threads)
    t.join();
  EXPECT_EQ(max_inside.load(), 1);
  EXPECT_EQ(m.state(), Mutex::UNLOCKED);
}

TEST(Mutex, ManyThreadsKeepACounterExact) {
  constexpr int THREADS = 8;
  const int iterations = velk_test::stress_iterations(100'000);
  Mutex m;
  uint64_t counter = 0; // protected by m, deliberately not atomic
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < iterations; ++i) {
        m.lock();
        // A plain increment is a read followed by a write, so two threads inside at once could
        // lose one and leave the total short of 8 times iterations.
        ++counter;
        m.unlock();
      }
    });
  for (std::thread &t : threads)
    t.join();
  EXPECT_EQ(counter, uint64_t{THREADS} * static_cast<uint64_t>(iterations));
  EXPECT_EQ(m.state(), Mutex::UNLOCKED);
}

TEST(Mutex, TryLockAndLockMixUnderLoad) {
  constexpr int THREADS = 4;
  const int iterations = velk_test::stress_iterations(50'000);
  Mutex m;
  uint64_t counter = 0;
  std::atomic<uint64_t> failed_tries{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < iterations; ++i) {
        // Threads 0 and 2 block in lock, while threads 1 and 3 only try.
        if (t % 2 == 0) {
          m.lock();
        } else if (!m.try_lock()) {
          failed_tries.fetch_add(1);
          // A failed try does not own the lock, so it must skip both the increment and the unlock.
          continue;
        }
        ++counter;
        m.unlock();
      }
    });
  for (std::thread &t : threads)
    t.join();
  // Each pass adds to exactly one of the two counts, so their sum is fixed at 4 times iterations
  // however many tries fail.
  EXPECT_EQ(counter + failed_tries.load(),
            uint64_t{THREADS} * static_cast<uint64_t>(iterations));
  EXPECT_EQ(m.state(), Mutex::UNLOCKED);
}

} // namespace
