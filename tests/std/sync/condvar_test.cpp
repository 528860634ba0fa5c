// Tests of the futex condition variable: time-outs, notifications that
// reach only current waiters, and lost-wake-up freedom.
#include "std/src/sys/sync/condvar/futex.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/src/time.h"
#include "std/src/sys/sync/mutex/futex.h"
#include "tests/std/sync/eventually.h"
#include "tests/std/sync/stress_scale.h"
#include "gtest/gtest.h"

namespace {

using velk::core::time::Duration;
using velk::std::sys::sync::condvar::futex::Condvar;
using velk::std::sys::sync::mutex::futex::Mutex;
using Clock = std::chrono::steady_clock;

// Drives the condition variable together with the futex mutex, both through time-outs in a single
// thread and through hand-overs between threads. In the threaded tests the condition lives in
// plain variables guarded by the mutex: a waiter rechecks it in a loop, and the other side changes
// it under the lock, unlocks and then notifies. Those variables are read without the lock only
// after the threads are joined. The assertion keeps the type to the size of one 32-bit atomic.
static_assert(sizeof(Condvar) == sizeof(std::atomic<uint32_t>));

constinit Mutex STATIC_MUTEX;
constinit Condvar STATIC_CONDVAR;

TEST(Condvar, WaitTimeoutExpiresAndRelocks) {
  // Each value must stay below one second, because the checks use subsec_nanos() as the whole
  // duration: 60 ms gives 60,000,000, but 1.5 s would give only 500,000,000.
  const Duration timeouts[] = {Duration::ZERO, Duration::from_millis(1),
                               Duration::from_millis(60)};
  for (Duration timeout : timeouts) {
    SCOPED_TRACE(testing::Message() << timeout.subsec_nanos() << " ns");
    STATIC_MUTEX.lock();
    auto start = Clock::now();
    EXPECT_FALSE(STATIC_CONDVAR.wait_timeout(STATIC_MUTEX, timeout));
    EXPECT_GE(Clock::now() - start,
              std::chrono::nanoseconds(timeout.subsec_nanos()));
    // Returned holding the mutex.
    EXPECT_NE(STATIC_MUTEX.state(), Mutex::UNLOCKED);
    // The mutex is not recursive, so try_lock fails even for the thread that holds it.
    EXPECT_FALSE(STATIC_MUTEX.try_lock());
    STATIC_MUTEX.unlock();
  }
}

TEST(Condvar, NotifyBeforeTheWaitIsNotRemembered) {
  Mutex m;
  Condvar cv;
  // With nobody waiting, both notifications must vanish; a remembered one would make the wait
  // below return true.
  cv.notify_one();
  cv.notify_all();
  m.lock();
  EXPECT_FALSE(cv.wait_timeout(m, Duration::from_millis(50)));
  m.unlock();
}

TEST(Condvar, UnboundedTimeoutIsWokenByNotify) {
  // Both durations overflow the deadline; the wait must then have none,
  // rather than expire at once or fail.
  const Duration timeouts[] = {
      Duration::MAX, Duration::from_secs(static_cast<uint64_t>(INT64_MAX))};
  for (Duration timeout : timeouts) {
    Mutex m;
    Condvar cv;
    bool ready = false;
    std::atomic<int> result{-1};
    std::thread waiter([&] {
      m.lock();
      bool woken = true;
      // A false return means the wait timed out, which ends the loop with result 0; readiness ends
      // it with 1.
      while (!ready && woken)
        woken = cv.wait_timeout(m, timeout);
      result = woken ? 1 : 0;
      m.unlock();
    });
    velk_test::settle();
    // Still -1 means the waiter has not come back; a deadline that wrapped into the past would
    // have produced 0 by now.
    EXPECT_EQ(result.load(), -1);
    m.lock();
    ready = true;
    m.unlock();
    cv.notify_one();
    waiter.join();
    EXPECT_EQ(result.load(), 1);
  }
}

TEST(Condvar, NotifyAllWakesEveryWaiter) {
  constexpr int WAITERS = 4;
  Mutex m;
  Condvar cv;
  bool go = false;
  int waiting = 0;
  std::vector<std::thread> threads;
  std::atomic<int> done{0};
  for (int i = 0; i < WAITERS; ++i)
    threads.emplace_back([&] {
      m.lock();
      // Incremented under the mutex, which the thread then gives up only inside wait(). Once the
      // main thread reads 4 under the lock, all four are therefore waiting and the single
      // notify_all must reach each of them.
      ++waiting;
      while (!go)
        cv.wait(m);
      m.unlock();
      done.fetch_add(1);
    });
  ASSERT_TRUE(velk_test::eventually([&] {
    m.lock();
    bool all = waiting == WAITERS;
    m.unlock();
    return all;
  }));
  m.lock();
  go = true;
  m.unlock();
  cv.notify_all();
  for (std::thread &t : threads)
    t.join();
  EXPECT_EQ(done.load(), WAITERS);
}

// A notification sent between a waiter's check of its condition and its
// sleep must still wake it. Two threads take strict turns many times, the
// notifier calling notify_one while it still holds the mutex (the woken
// thread then wakes to a held lock) or after releasing it; a lost wake-up
// leaves both asleep and the test never finishes.
TEST(Condvar, PingPongLosesNoWakeUp) {
  const int rounds = velk_test::stress_iterations(20'000);
  for (bool notify_under_lock : {true, false}) {
    SCOPED_TRACE(notify_under_lock ? "notify under the lock"
                                   : "notify after unlocking");
    Mutex m;
    Condvar cv;
    int turn = 0; // 0: ping's move, 1: pong's move; guarded by m
    int pings = 0, pongs = 0;
    auto player = [&](int me, int &moves) {
      for (int i = 0; i < rounds; ++i) {
        m.lock();
        while (turn != me)
          cv.wait(m);
        ++moves;
        turn = 1 - me;
        if (notify_under_lock)
          cv.notify_one();
        m.unlock();
        if (!notify_under_lock)
          cv.notify_one();
      }
    };
    std::thread ping([&] { player(0, pings); });
    std::thread pong([&] { player(1, pongs); });
    ping.join();
    pong.join();
    EXPECT_EQ(pings, rounds);
    EXPECT_EQ(pongs, rounds);
  }
}

// A waiter woken while the notifier keeps the mutex marks the lock
// contended and sleeps on it: it returns only after the unlock, holding the
// lock, and the unlock's wake call is what lets it in.
TEST(Condvar, WaiterWokenIntoAHeldLockReturnsAfterTheUnlock) {
  Mutex m;
  Condvar cv;
  bool waiting = false; // guarded by m
  bool ready = false;   // guarded by m
  std::atomic<bool> returned{false};
  std::thread waiter([&] {
    m.lock();
    waiting = true;
    while (!ready)
      cv.wait(m);
    returned = true;
    m.unlock();
  });
  // Once this thread holds the mutex after `waiting`, the waiter is inside
  // wait, having released it.
  ASSERT_TRUE(velk_test::eventually([&] {
    m.lock();
    bool in_wait = waiting;
    if (!in_wait)
      m.unlock();
    return in_wait;
  }));
  ready = true;
  cv.notify_one();
  ASSERT_TRUE(
      velk_test::eventually([&] { return m.state() == Mutex::CONTENDED; }));
  velk_test::settle();
  EXPECT_FALSE(returned.load());
  m.unlock();
  waiter.join();
  EXPECT_TRUE(returned.load());
  EXPECT_EQ(m.state(), Mutex::UNLOCKED);
}

TEST(Condvar, ProducersAndConsumersHandOverEveryItem) {
  constexpr int PRODUCERS = 3;
  constexpr int CONSUMERS = 3;
  const int per_producer = velk_test::stress_iterations(10'000);
  constexpr int CAPACITY = 4;
  Mutex m;
  Condvar not_full, not_empty;
  int queued = 0;
  uint64_t produced_sum = 0, consumed_sum = 0;
  // Counts items not yet consumed, whether queued or still to be produced, so it is never below
  // queued. With 10,000 per producer it starts at 30,000.
  int remaining = PRODUCERS * per_producer;
  uint64_t next_value = 1;
  std::vector<std::thread> threads;
  for (int p = 0; p < PRODUCERS; ++p)
    threads.emplace_back([&] {
      for (int i = 0; i < per_producer; ++i) {
        m.lock();
        while (queued == CAPACITY)
          not_full.wait(m);
        ++queued;
        // No value is stored in a queue: producers and consumers each number their items 1, 2, 3
        // under the lock, so the sums match when equally many items went in and came out.
        produced_sum += next_value++;
        m.unlock();
        not_empty.notify_one();
      }
    });
  uint64_t taken_value = 1;
  for (int c = 0; c < CONSUMERS; ++c)
    threads.emplace_back([&] {
      for (;;) {
        m.lock();
        // Testing remaining as well lets a consumer leave when no item will follow. Past this
        // loop, a nonzero remaining implies queued > 0, so the decrements cannot go negative.
        while (queued == 0 && remaining > 0)
          not_empty.wait(m);
        if (remaining == 0) {
          m.unlock();
          not_empty.notify_all();
          return;
        }
        --queued;
        --remaining;
        consumed_sum += taken_value++;
        // Read while the lock is held, because other consumers may change remaining after the
        // unlock.
        bool last = remaining == 0;
        m.unlock();
        not_full.notify_one();
        // Consumers asleep on an empty queue get no further item, so the one that took the last
        // item wakes them all to see remaining at 0.
        if (last)
          not_empty.notify_all();
      }
    });
  for (std::thread &t : threads)
    t.join();
  EXPECT_EQ(remaining, 0);
  EXPECT_EQ(queued, 0);
  EXPECT_EQ(consumed_sum, produced_sum);
}

} // namespace
