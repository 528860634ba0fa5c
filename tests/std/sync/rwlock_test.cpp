// Tests of the futex reader-writer lock: its state word, writer preference
// and the reader/writer invariant under load.
#include "std/src/sys/sync/rwlock/futex.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/std/sync/eventually.h"
#include "tests/std/sync/stress_scale.h"
#include "tests/support/child_process.h"
#include "tests/support/panic_report.h"
#include "gtest/gtest.h"

namespace {

using velk::std::sys::sync::rwlock::futex::RwLock;

// Two 32-bit words and nothing else.
static_assert(sizeof(RwLock) == 2 * sizeof(std::atomic<uint32_t>));
// The low 30 bits hold the reader count, and all of them set means write-locked. The highest count
// is therefore one less, 1,073,741,822, and the two bits above remain free to mark waiting readers
// and writers.
static_assert(RwLock::WRITE_LOCKED == (1u << 30) - 1);
static_assert(RwLock::MAX_READERS == (1u << 30) - 2);
static_assert(RwLock::READERS_WAITING == 1u << 30);
static_assert(RwLock::WRITERS_WAITING == 1u << 31);

constinit RwLock STATIC_LOCK;

// Runs the static lock through each uncontended transition on one thread. It expects the state 0
// at the start and leaves it at 0.
TEST(RwLock, StaticLockCountsReadersAndWriter) {
  EXPECT_EQ(STATIC_LOCK.state_bits(), 0u);
  STATIC_LOCK.read();
  STATIC_LOCK.read();
  // Two readers give a plain 2, with no waiting bit set.
  EXPECT_EQ(STATIC_LOCK.state_bits(), 2u);
  // A failed try must not mark a waiter, or the state could not return to 0 below.
  EXPECT_FALSE(STATIC_LOCK.try_write());
  STATIC_LOCK.read_unlock();
  STATIC_LOCK.read_unlock();
  EXPECT_EQ(STATIC_LOCK.state_bits(), 0u);
  STATIC_LOCK.write();
  EXPECT_EQ(STATIC_LOCK.state_bits(), RwLock::WRITE_LOCKED);
  EXPECT_FALSE(STATIC_LOCK.try_read());
  EXPECT_FALSE(STATIC_LOCK.try_write());
  STATIC_LOCK.write_unlock();
  EXPECT_EQ(STATIC_LOCK.state_bits(), 0u);
  EXPECT_TRUE(STATIC_LOCK.try_read());
  STATIC_LOCK.read_unlock();
  EXPECT_TRUE(STATIC_LOCK.try_write());
  STATIC_LOCK.write_unlock();
}

// A state word with two answers: may a newly arriving reader enter, and may one that has just been
// woken.
struct LockabilityCase {
  uint32_t state;
  bool read_lockable;
  bool read_lockable_after_wakeup;
};

// A newcomer needs both waiting bits clear and room in the count. A woken reader may pass a
// waiting writer, but only if readers are already inside and no reader is marked as waiting: 1
// with WRITERS_WAITING is refused to the first and open to the second.
constexpr LockabilityCase LOCKABILITY[] = {
    {0, true, false}, // unlocked: a woken reader goes the ordinary way
    {1, true, true},
    {RwLock::MAX_READERS - 1, true, true},
    {RwLock::MAX_READERS, false, false},
    {RwLock::WRITE_LOCKED, false, false},
    {RwLock::WRITERS_WAITING, false, false},
    {1 | RwLock::WRITERS_WAITING, false, true}, // queued behind a writer
    {1 | RwLock::READERS_WAITING, false, false},
    {RwLock::WRITE_LOCKED | RwLock::WRITERS_WAITING, false, false},
    {RwLock::READERS_WAITING | RwLock::WRITERS_WAITING, false, false},
};

TEST(RwLock, ReadLockabilityFollowsTheWaitingBits) {
  for (const LockabilityCase &c : LOCKABILITY) {
    // In hexadecimal the waiting bits stand apart from the count: one reader with a writer waiting
    // prints as 80000001.
    SCOPED_TRACE(testing::Message() << std::hex << c.state);
    EXPECT_EQ(RwLock::is_read_lockable(c.state), c.read_lockable);
    EXPECT_EQ(RwLock::is_read_lockable_after_wakeup(c.state),
              c.read_lockable_after_wakeup);
  }
}

TEST(RwLock, NewReadersQueueBehindAWaitingWriter) {
  RwLock lock;
  // This thread's read hold keeps the writer out and starts the queue.
  lock.read();
  std::mutex order_mutex;
  std::string order;
  // Called by both threads while they hold the lock, so the string shows the order of entry. The
  // separate mutex keeps the string intact even if the lock under test fails to exclude.
  auto record = [&](char c) {
    std::lock_guard<std::mutex> g(order_mutex);
    order += c;
  };
  std::atomic<bool> writer_in{false};
  std::thread writer([&] {
    lock.write();
    writer_in = true;
    record('W');
    velk_test::settle();
    lock.write_unlock();
  });
  // The reader may start only once the writer is marked as waiting; earlier it would rightly join
  // the reader inside.
  ASSERT_TRUE(velk_test::eventually(
      [&] { return RwLock::has_writers_waiting(lock.state_bits()); }));
  std::atomic<bool> reader_in{false};
  std::thread reader([&] {
    lock.read();
    reader_in = true;
    record('R');
    lock.read_unlock();
  });
  // The new reader must not join the reader already inside.
  ASSERT_TRUE(velk_test::eventually(
      [&] { return RwLock::has_readers_waiting(lock.state_bits()); }));
  velk_test::settle();
  EXPECT_FALSE(reader_in.load());
  EXPECT_FALSE(writer_in.load());
  // The mask drops the waiting bits, leaving the count: just this thread's hold, not the new
  // reader's.
  EXPECT_EQ(lock.state_bits() & RwLock::MASK, 1u);
  // The last reader leaves, which lets the writer in; the writer's unlock then releases the
  // reader.
  lock.read_unlock();
  writer.join();
  reader.join();
  EXPECT_EQ(order, "WR");
  EXPECT_EQ(lock.state_bits(), 0u);
}

TEST(RwLock, WriteUnlockWakesAWriterBeforeReaders) {
  RwLock lock;
  lock.write();
  std::mutex order_mutex;
  std::string order;
  auto record = [&](char c) {
    std::lock_guard<std::mutex> g(order_mutex);
    order += c;
  };
  // The reader queues first, so a lock that served its waiters in order of arrival would give
  // "RW".
  std::thread reader([&] {
    lock.read();
    record('R');
    lock.read_unlock();
  });
  ASSERT_TRUE(velk_test::eventually(
      [&] { return RwLock::has_readers_waiting(lock.state_bits()); }));
  std::thread writer([&] {
    lock.write();
    record('W');
    velk_test::settle();
    lock.write_unlock();
  });
  ASSERT_TRUE(velk_test::eventually(
      [&] { return RwLock::has_writers_waiting(lock.state_bits()); }));
  velk_test::settle();
  // Both waiting bits are set by now, so this unlock has to choose whom to wake.
  lock.write_unlock();
  writer.join();
  reader.join();
  EXPECT_EQ(order, "WR");
  EXPECT_EQ(lock.state_bits(), 0u);
}

TEST(RwLock, ReadersShareTheLock) {
  constexpr int READERS = 4;
  RwLock lock;
  std::atomic<int> inside{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < READERS; ++i)
    threads.emplace_back([&] {
      lock.read();
      // A lock that let in one reader at a time would hang in the loop below, since the count
      // could not reach 4.
      inside.fetch_add(1);
      // Every reader stays until all are in: only possible if they share.
      while (inside.load() < READERS)
        std::this_thread::yield();
      lock.read_unlock();
    });
  for (std::thread &t : threads)
    t.join();
  EXPECT_EQ(inside.load(), READERS);
  EXPECT_EQ(lock.state_bits(), 0u);
}

TEST(RwLock, MixedReadersAndWritersKeepTheInvariant) {
  constexpr int READERS = 6;
  constexpr int WRITERS = 2;
  const int iterations = velk_test::stress_iterations(20'000);
  RwLock lock;
  // Writers keep a == b; readers must never see them differ. The values are
  // relaxed atomics so that a broken lock fails the check instead of being
  // a data race.
  std::atomic<uint64_t> a{0}, b{0};
  // Counted by the threads themselves and independent of the lock's state word, so they show who
  // is really inside.
  std::atomic<int> readers_inside{0}, writers_inside{0};
  std::atomic<uint64_t> violations{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < WRITERS; ++w)
    threads.emplace_back([&] {
      for (int i = 0; i < iterations; ++i) {
        lock.write();
        // fetch_add returns the count before the addition, so anything but 0 means that another
        // writer is inside.
        if (writers_inside.fetch_add(1) != 0 || readers_inside.load() != 0)
          violations.fetch_add(1);
        // A separate load and store, not a fetch_add, so that two writers inside at once can lose
        // an update and spoil the total as well.
        a.store(a.load(std::memory_order_relaxed) + 1,
                std::memory_order_relaxed);
        b.store(b.load(std::memory_order_relaxed) + 1,
                std::memory_order_relaxed);
        // Must come before the unlock, or the next thread to enter could still see this writer and
        // report a false violation.
        writers_inside.fetch_sub(1);
        lock.write_unlock();
      }
    });
  for (int r = 0; r < READERS; ++r)
    threads.emplace_back([&] {
      for (int i = 0; i < iterations; ++i) {
        lock.read();
        // Announced before the check, so that a writer overlapping with this reader can notice it
        // from its side too.
        readers_inside.fetch_add(1);
        if (writers_inside.load() != 0)
          violations.fetch_add(1);
        if (a.load(std::memory_order_relaxed) !=
            b.load(std::memory_order_relaxed))
          violations.fetch_add(1);
        // Like the writer's count, it is lowered while the lock is still held.
        readers_inside.fetch_sub(1);
        lock.read_unlock();
      }
    });
  for (std::thread &t : threads)
    t.join();
  EXPECT_EQ(violations.load(), 0u);
  // With 20,000 iterations, two writers bring the value to 40,000.
  EXPECT_EQ(a.load(), uint64_t{WRITERS} * static_cast<uint64_t>(iterations));
  EXPECT_EQ(b.load(), a.load());
  EXPECT_EQ(lock.state_bits(), 0u);
}

// Runs in a child process, because the panic ends the program. The two arguments select the raw
// lock and the poisoning one, and both must fail with the same message.
TEST(RwLockChild, ReaderBeyondTheLimitPanics) {
  for (const char *lock : {"raw", "poison"}) {
    SCOPED_TRACE(lock);
    velk_test::ChildResult r =
        velk_test::run_child_with_args("std_sync_too_many_readers", {lock});
    EXPECT_EQ(r.exit_code(), 101) << r.describe();
    // Printed before the failing read, so the panic came from the reader beyond the limit and not
    // from an earlier one.
    EXPECT_EQ(r.stdout_text, "at limit\n");
    // The location is the library's; the message is fixed.
    EXPECT_TRUE(std::regex_match(r.stderr_text,
                                 std::regex(velk_test::panic_report(
                                     "too many active read locks on RwLock"))))
        << r.stderr_text;
  }
}

} // namespace
