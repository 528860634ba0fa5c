// Tests of poisoning and the locking wrappers: the poison decision, guards
// handed back inside poison errors, the would-block errors and their texts,
// and the poisoning condition variable.
#include "std/src/sync/poison/poison.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/src/fmt/format_args.h"
#include "core/src/panicking.h"
#include "core/src/time.h"
#include "std/src/sync/nonpoison.h"
#include "std/src/sync/poison/condvar.h"
#include "std/src/sync/poison/mutex.h"
#include "std/src/sync/poison/rwlock.h"
#include "std/src/thread/panicking.h"
#include "tests/std/sync/eventually.h"
#include "tests/std/sync/stress_scale.h"
#include "tests/support/catch_panic.h"
#include "tests/support/child_process.h"
#include "tests/support/fmt_render.h"
#include "tests/support/panic_report.h"
#include "gtest/gtest.h"

namespace velk::std::sync::poison::detail {

// The layout of the locks and the state of their raw lock.
struct PoisonTestPeer {
  // Holds when the raw lock sits at offset 0, the flag starts right where the raw lock ends, and
  // the value comes last. Padding between raw lock and flag makes it false; padding between flag
  // and value, which alignment may require, does not.
  template <class T> static constexpr bool layout_is_lock_flag_value() {
    using M = mutex::Mutex<T>;
    using L = rwlock::RwLock<T>;
    return offsetof(M, inner) == 0 && offsetof(M, poison) == sizeof(M::inner) &&
           offsetof(M, poison) < offsetof(M, data) && offsetof(L, inner) == 0 &&
           offsetof(L, poison) == sizeof(L::inner) &&
           offsetof(L, poison) < offsetof(L, data);
  }
  // Reads the lock word without locking, so a test can tell held from released while the guard
  // sits in a result, an error or another variable.
  template <class T> static uint32_t raw_state(mutex::Mutex<T> &m) {
    return m.inner.state();
  }
};

} // namespace velk::std::sync::poison::detail

namespace {

namespace poison = velk::std::sync::poison;
using poison::detail::PoisonTestPeer;
using velk::core::time::Duration;
using velk::std::sync::Condvar;
using velk::std::sync::Mutex;
using velk::std::sync::MutexGuard;
using velk::std::sync::RwLock;
using RawMutex = velk::std::sys::sync::mutex::futex::Mutex;

using velk_test::render;

// Poisons `m` as a program does: a thread panics while it holds the guard.
template <class T> void poison_by_panic(Mutex<T> &m) {
  // `m` must not be poisoned yet, or the unwrap would panic before the guard exists. The guard is
  // taken before the panic and dropped by its unwinding, which is the one combination that sets
  // the flag.
  EXPECT_TRUE(velk_test::panics_on_a_thread([&] {
    MutexGuard<T> g = m.lock().unwrap();
    velk::core::panicking::panic("gave up while holding the mutex");
  }));
}

// Poisons `l`: a thread panics while it holds the write guard.
template <class T> void poison_by_panic(RwLock<T> &l) {
  // This has to be the write guard: a panic under a read guard leaves the lock unpoisoned, as
  // PANIC_WHILE_LOCKED_CASES shows.
  EXPECT_TRUE(velk_test::panics_on_a_thread([&] {
    auto g = l.write().unwrap();
    velk::core::panicking::panic("gave up while writing");
  }));
}

// One row of the poison decision: whether the thread was panicking when it took the guard, whether
// it was when it dropped it, and whether the flag must then be set.
struct PoisonCase {
  bool panicking_when_taken;
  bool panicking_when_dropped;
  bool poisons;
};

// All four combinations of the two inputs. The flag is set just for the change from false to true,
// so a guard taken during a panic never poisons, however it is dropped.
constexpr PoisonCase POISON_CASES[] = {
    {false, false, false}, // ordinary use
    {false, true, true},   // a panic began while the guard was held
    {true, true, false},   // taken during the panic: no news about the data
    {true, false, false},
};

// Passes the panicking state in by hand through guard_at and done_at, so that all the combinations
// can be tried without a real panic.
TEST(PoisonFlag, PoisonsOnlyWhenAPanicBeganWhileHeld) {
  for (const PoisonCase &c : POISON_CASES) {
    SCOPED_TRACE(testing::Message()
                 << c.panicking_when_taken << "/" << c.panicking_when_dropped);
    poison::Flag flag;
    poison::Guard g = poison::Flag::guard_at(c.panicking_when_taken);
    EXPECT_EQ(g.panicking, c.panicking_when_taken);
    flag.done_at(g, c.panicking_when_dropped);
    EXPECT_EQ(flag.get(), c.poisons);
    // Also runs for the rows that never set the flag, where clearing must change nothing.
    flag.clear();
    EXPECT_FALSE(flag.get());
  }
}

TEST(PoisonFlag, StaysSetUntilCleared) {
  poison::Flag flag;
  // Not panicking when taken, panicking when dropped: this pair sets the flag.
  flag.done_at(poison::Flag::guard_at(false), true);
  // Later clean releases do not lift it.
  flag.done_at(poison::Flag::guard_at(false), false);
  // Uses the thread's real state instead of a given one. The test thread is not panicking, so this
  // is one more harmless release.
  flag.done(poison::Flag::guard());
  EXPECT_TRUE(flag.get());
  flag.clear();
  EXPECT_FALSE(flag.get());
}

TEST(PoisonFlag, ThreadsThatDoNotPanicNeverPoison) {
  poison::Flag flag;
  poison::Guard g = poison::Flag::guard();
  EXPECT_FALSE(g.panicking);
  flag.done(g);
  EXPECT_FALSE(flag.get());
}

// What a thread's panic leaves in the locks it used, by how it held them.
struct Locks {
  Mutex<int> mutex{0};
  RwLock<int> rwlock{0};
  // Whether the thread saw itself panicking while it took a guard.
  bool panicking_seen = false;
};

// Takes and releases the mutex when destroyed; destroyed by unwinding, it
// takes its guard while the thread is already panicking.
struct LocksWhenDestroyed {
  // The Locks object must outlive this one, because the destructor still writes to it.
  Locks &locks;
  // A destructor is noexcept by default, so an exception leaving it would end the whole process.
  // The unwrap therefore relies on the mutex being unpoisoned at this point.
  ~LocksWhenDestroyed() {
    // Recorded so that a test can prove that the guard below was taken during a panic and not
    // after it.
    locks.panicking_seen = velk::std::thread::panicking();
    auto g = locks.mutex.lock().unwrap();
    *g += 1;
  }
};

// One way for a thread to use fresh locks: `run` is executed on its own thread, `panics` says
// whether it ends in a panic, and the other two say which flags must be set afterwards.
struct PanicWhileLockedCase {
  const char *name;
  void (*run)(Locks &);
  bool panics;
  bool mutex_poisoned;
  bool rwlock_poisoned;
};

// The lambdas capture nothing, so they convert to plain function pointers and reach the locks only
// through their argument.
const PanicWhileLockedCase PANIC_WHILE_LOCKED_CASES[] = {
    {"mutex guard held",
     [](Locks &l) {
       auto g = l.mutex.lock().unwrap();
       *g = 5;
       velk::core::panicking::panic("mutex guard held");
     },
     true, true, false},
    {"write guard held",
     [](Locks &l) {
       auto g = l.rwlock.write().unwrap();
       velk::core::panicking::panic("write guard held");
     },
     true, false, true},
    // Readers cannot have left the value half-changed.
    {"read guard held",
     [](Locks &l) {
       auto g = l.rwlock.read().unwrap();
       velk::core::panicking::panic("read guard held");
     },
     true, false, false},
    {"guards released first",
     [](Locks &l) {
       { auto g = l.mutex.lock().unwrap(); }
       { auto g = l.rwlock.write().unwrap(); }
       velk::core::panicking::panic("guards released first");
     },
     true, false, false},
    {"guard taken while unwinding",
     [](Locks &l) {
       // Constructed before the panic, so its destructor runs during unwinding and takes and drops
       // the mutex guard with the thread panicking both times. That is the {true, true} row of
       // POISON_CASES, and the mutex stays unpoisoned.
       LocksWhenDestroyed on_unwind{l};
       velk::core::panicking::panic("guard taken while unwinding");
     },
     true, false, false},
    {"no panic",
     [](Locks &l) {
       // Both guards live until the normal return, so neither release sees a panic.
       auto g = l.mutex.lock().unwrap();
       auto w = l.rwlock.write().unwrap();
     },
     false, false, false},
};

TEST(PoisonByPanic, PoisonsExactlyTheLocksAPanicLeftHeldForWriting) {
  for (const PanicWhileLockedCase &c : PANIC_WHILE_LOCKED_CASES) {
    SCOPED_TRACE(c.name);
    Locks locks;
    // Each case gets new locks, so a flag set by one row cannot leak into the next.
    EXPECT_EQ(velk_test::panics_on_a_thread([&] { c.run(locks); }), c.panics);
    EXPECT_EQ(locks.mutex.is_poisoned(), c.mutex_poisoned);
    EXPECT_EQ(locks.rwlock.is_poisoned(), c.rwlock_poisoned);
    // Every guard was released on the way out, poisoned or not.
    EXPECT_EQ(PoisonTestPeer::raw_state(locks.mutex), RawMutex::UNLOCKED);
    // A poisoned lock still grants the write guard, inside the error. A would-block error is what
    // a leaked read or write guard would cause, and it fails the check below.
    auto w = locks.rwlock.try_write();
    EXPECT_TRUE(w.is_ok() || w.error_ref().is_poisoned());
    // This thread is not panicking, whatever the other one did.
    EXPECT_FALSE(velk::std::thread::panicking());
  }
}

TEST(PoisonByPanic, GuardTakenWhileUnwindingSeesThePanic) {
  Locks locks;
  EXPECT_TRUE(velk_test::panics_on_a_thread([&] {
    LocksWhenDestroyed on_unwind{locks};
    velk::core::panicking::panic("unwinding");
  }));
  EXPECT_TRUE(locks.panicking_seen);
  // The destructor's increment took the value from 0 to 1, and the unwrap succeeds only because
  // the mutex was not poisoned.
  EXPECT_EQ(*locks.mutex.lock().unwrap(), 1);
}

TEST(PoisonByPanic, ChangesMadeBeforeThePanicStay) {
  Mutex<int> m{1};
  EXPECT_TRUE(velk_test::panics_on_a_thread([&] {
    MutexGuard<int> g = m.lock().unwrap();
    *g = 2;
    velk::core::panicking::panic("half way");
  }));
  // Kept as a result and not unwrapped, since the mutex is poisoned by now.
  auto r = m.lock();
  ASSERT_TRUE(r.is_err());
  // Poisoning is a warning and no rollback: the 2 written before the panic is still there, not the
  // initial 1.
  EXPECT_EQ(*std::move(r).take_error().into_inner(), 2);
}

// The layout is raw lock, flag, value; all-zero is a valid lock.
constinit Mutex<uint64_t> STATIC_MUTEX;
// constinit makes the build fail if the lock would need code at start-up to initialise it.
constinit Mutex<int> STATIC_MUTEX_WITH_VALUE{42};
constinit RwLock<uint64_t> STATIC_RWLOCK;
// Waited on with the local mutexes of two different tests, so it must not stay tied to the first
// mutex it was used with.
constinit Condvar STATIC_CONDVAR;

// 16 bytes for an 8-byte value: raw lock and flag share the first 8, the value fills the rest.
static_assert(sizeof(Mutex<uint64_t>) == 2 * sizeof(uint64_t));
static_assert(PoisonTestPeer::layout_is_lock_flag_value<uint64_t>());
static_assert(PoisonTestPeer::layout_is_lock_flag_value<uint8_t>());
static_assert(sizeof(Condvar) == sizeof(uint32_t));

TEST(PoisonMutex, GuardGivesAccessAndUnlocksOnDrop) {
  {
    // Kept as a result first, so that an unexpected poison error fails the test instead of
    // panicking in unwrap.
    auto r = STATIC_MUTEX_WITH_VALUE.lock();
    ASSERT_TRUE(r.is_ok());
    MutexGuard<int> g = std::move(r).take_value();
    EXPECT_EQ(*g, 42);
    *g = 43;
    EXPECT_EQ(PoisonTestPeer::raw_state(STATIC_MUTEX_WITH_VALUE),
              RawMutex::LOCKED);
  }
  EXPECT_EQ(PoisonTestPeer::raw_state(STATIC_MUTEX_WITH_VALUE),
            RawMutex::UNLOCKED);
  // Takes the lock anew, which works only because the guard above was dropped; 43 shows that the
  // write through that guard reached the lock's own value.
  EXPECT_EQ(*STATIC_MUTEX_WITH_VALUE.lock().unwrap(), 43);
  EXPECT_FALSE(STATIC_MUTEX_WITH_VALUE.is_poisoned());
}

TEST(PoisonMutex, MovedGuardUnlocksOnce) {
  Mutex<int> m{1};
  {
    MutexGuard<int> a = m.lock().unwrap();
    // The cast does what std::move does. Both guards are destroyed at the end of the scope, `b`
    // first and then `a`, so the moved-from `a` must no longer own the lock.
    MutexGuard<int> b(static_cast<MutexGuard<int> &&>(a));
    EXPECT_EQ(*b, 1);
    EXPECT_EQ(PoisonTestPeer::raw_state(m), RawMutex::LOCKED);
  }
  EXPECT_EQ(PoisonTestPeer::raw_state(m), RawMutex::UNLOCKED);
}

TEST(PoisonMutex, AssigningAGuardReleasesTheOneHeld) {
  Mutex<int> a{1}, b{2};
  MutexGuard<int> g = a.lock().unwrap();
  // The right side is evaluated first, so both mutexes are held for a moment before the assignment
  // gives back `a`. Threads that do this in opposite orders can deadlock.
  g = b.lock().unwrap();
  EXPECT_EQ(PoisonTestPeer::raw_state(a), RawMutex::UNLOCKED);
  EXPECT_EQ(PoisonTestPeer::raw_state(b), RawMutex::LOCKED);
  EXPECT_EQ(*g, 2);
}

TEST(PoisonMutex, TryLockWouldBlockWhileHeld) {
  Mutex<int> m{5};
  MutexGuard<int> held = m.lock().unwrap();
  bool would_block = false;
  // Tried from another thread first, then from the holder itself: the mutex is not reentrant, so
  // both must fail at once. The join makes the plain bool readable here.
  std::thread([&] {
    auto r = m.try_lock();
    would_block = r.is_err() && r.error_ref().is_would_block();
  }).join();
  EXPECT_TRUE(would_block);
  auto again = m.try_lock();
  ASSERT_TRUE(again.is_err());
  EXPECT_TRUE(again.error_ref().is_would_block());
  EXPECT_FALSE(again.error_ref().is_poisoned());
}

TEST(PoisonMutex, PoisonedLockHandsTheGuardBackInsideTheError) {
  Mutex<int> m{7};
  poison_by_panic(m);
  EXPECT_TRUE(m.is_poisoned());
  {
    // The scope matters: the lock stays held until the guard is gone, and the raw state is checked
    // for UNLOCKED right after it.
    auto r = m.lock();
    ASSERT_TRUE(r.is_err());
    // The lock is held through the guard inside the error.
    EXPECT_EQ(PoisonTestPeer::raw_state(m), RawMutex::LOCKED);
    // Moves the guard out of the error, so from here on `g` is what keeps the mutex locked and
    // releases it.
    MutexGuard<int> g = std::move(r).take_error().into_inner();
    EXPECT_EQ(*g, 7);
    *g = 8;
  }
  EXPECT_EQ(PoisonTestPeer::raw_state(m), RawMutex::UNLOCKED);
  {
    auto r = m.try_lock();
    ASSERT_TRUE(r.is_err());
    ASSERT_TRUE(r.error_ref().is_poisoned());
    // A try_lock error is either would-block or poisoned, so the poison error must be taken out of
    // it before the guard can be. The 8 was written through the guard recovered above.
    MutexGuard<int> g = std::move(r).take_error().into_poisoned().into_inner();
    EXPECT_EQ(*g, 8);
  }
  // get_mut reports the poison too and hands its access to the value back inside the error.
  auto p = m.get_mut();
  ASSERT_TRUE(p.is_err());
  EXPECT_EQ(*std::move(p).take_error().into_inner(), 8);
  // Resets the flag alone; the value is still 8 below.
  m.clear_poison();
  EXPECT_FALSE(m.is_poisoned());
  EXPECT_TRUE(m.lock().is_ok());
  auto q = m.get_mut();
  ASSERT_TRUE(q.is_ok());
  EXPECT_EQ(*std::move(q).take_value(), 8);
}

TEST(PoisonMutex, ManyThreadsKeepACounterExact) {
  constexpr int THREADS = 8;
  const int iterations = velk_test::stress_iterations(20'000);
  std::vector<std::thread> threads;
  // The mutex is static and may hold a count from an earlier run of this test, so the check at the
  // end uses the difference.
  uint64_t before = *STATIC_MUTEX.lock().unwrap();
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&] {
      // The guard is a temporary that lives to the end of the statement, so the read, the addition
      // and the write happen under one hold.
      for (int i = 0; i < iterations; ++i)
        *STATIC_MUTEX.lock().unwrap() += 1;
    });
  for (std::thread &t : threads)
    t.join();
  // With 20,000 iterations the difference is 8 * 20,000 = 160,000; a lost update would make it
  // smaller.
  EXPECT_EQ(*STATIC_MUTEX.lock().unwrap() - before,
            uint64_t{THREADS} * static_cast<uint64_t>(iterations));
}

TEST(PoisonRwLock, ReadersShareWritersExclude) {
  {
    // The second reader comes from the same thread and uses try_read, so a refusal shows as an
    // error and not as a hang.
    auto r1 = STATIC_RWLOCK.read().unwrap();
    auto r2 = STATIC_RWLOCK.try_read();
    ASSERT_TRUE(r2.is_ok());
    auto w = STATIC_RWLOCK.try_write();
    ASSERT_TRUE(w.is_err());
    EXPECT_TRUE(w.error_ref().is_would_block());
    EXPECT_EQ(*r1, *r2.value_ref());
  }
  {
    // Needs both read guards of the scope above to be gone, or this thread would wait for itself.
    auto w = STATIC_RWLOCK.write().unwrap();
    *w = 9;
    auto r = STATIC_RWLOCK.try_read();
    ASSERT_TRUE(r.is_err());
    EXPECT_TRUE(r.error_ref().is_would_block());
    EXPECT_TRUE(STATIC_RWLOCK.try_write().is_err());
  }
  EXPECT_EQ(*STATIC_RWLOCK.read().unwrap(), 9u);
}

TEST(PoisonRwLock, PoisonedLockStillHandsOutGuards) {
  RwLock<int> l{3};
  poison_by_panic(l);
  EXPECT_TRUE(l.is_poisoned());
  {
    auto r = l.read();
    ASSERT_TRUE(r.is_err());
    // The guard is a temporary and is released at the end of this statement, before the write lock
    // is taken.
    EXPECT_EQ(*std::move(r).take_error().into_inner(), 3);
  }
  {
    auto w = l.write();
    ASSERT_TRUE(w.is_err());
    // Dropping this guard without a panic does not lift the flag, so try_write below still reports
    // poison.
    auto g = std::move(w).take_error().into_inner();
    *g = 4;
  }
  {
    auto t = l.try_write();
    ASSERT_TRUE(t.is_err());
    ASSERT_TRUE(t.error_ref().is_poisoned());
    EXPECT_EQ(*std::move(t).take_error().into_poisoned().into_inner(), 4);
  }
  l.clear_poison();
  EXPECT_EQ(*l.read().unwrap(), 4);
}

TEST(PoisonCondvar, WaitWhileSeesTheNotifiedChange) {
  Mutex<bool> ready{false};
  Condvar cv;
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    // The predicate says whether to go on waiting, so it returns true while `ready` is still
    // false. It runs with the mutex held.
    auto g = cv.wait_while(ready.lock().unwrap(), [](bool &r) {
                 return !r;
               }).unwrap();
    EXPECT_TRUE(*g);
    done = true;
  });
  // Gives the waiter time to fall asleep. If it is slower, the test still holds, because the
  // predicate is checked before any sleep.
  velk_test::settle();
  EXPECT_FALSE(done.load());
  *ready.lock().unwrap() = true;
  // The temporary guard of the statement above is already released, so the woken waiter can take
  // the mutex.
  cv.notify_one();
  waiter.join();
  EXPECT_TRUE(done.load());
}

TEST(PoisonCondvar, WaitLoopReassignsItsGuard) {
  Mutex<int> m{0};
  Condvar cv;
  std::thread producer([&] {
    for (int i = 1; i <= 3; ++i) {
      // The pause gives the waiter a chance to sleep between steps. Missing a notification before
      // the last is harmless, as the loop goes by the value and not by the number of wake-ups.
      velk_test::settle();
      *m.lock().unwrap() = i;
      cv.notify_one();
    }
  });
  MutexGuard<int> g = m.lock().unwrap();
  // wait consumes the guard and returns a new one for the same mutex. A wake-up at 1 or 2 fails
  // the test of the loop and leads to another wait.
  while (*g < 3)
    g = cv.wait(static_cast<MutexGuard<int> &&>(g)).unwrap();
  EXPECT_EQ(*g, 3);
  // Compared with UNLOCKED and not LOCKED, because a held mutex may also be marked as contended
  // after both threads competed for it.
  EXPECT_NE(PoisonTestPeer::raw_state(m), RawMutex::UNLOCKED);
  // Joining while `g` is held cannot deadlock: the producer wrote 3 in its last use of the mutex.
  producer.join();
}

TEST(PoisonCondvar, WaitTimeoutReportsTheTimeOut) {
  Mutex<int> m{0};
  // Nobody notifies this wait, so it ends through the time-out.
  auto r =
      STATIC_CONDVAR.wait_timeout(m.lock().unwrap(), Duration::from_millis(20));
  ASSERT_TRUE(r.is_ok());
  // The pair holds the guard and the time-out result, so the mutex stays locked as long as `pair`
  // lives.
  auto pair = std::move(r).take_value();
  EXPECT_TRUE(pair.second.timed_out());
  // Still holding the mutex.
  EXPECT_EQ(PoisonTestPeer::raw_state(m), RawMutex::LOCKED);
}

TEST(PoisonCondvar, WaitTimeoutWhileCountsTheWholeBudget) {
  Mutex<int> m{0};
  Condvar cv;
  std::atomic<bool> stop{false};
  // Spurious-looking notifications keep waking the waiter; it must still
  // give up once the whole budget is spent, not restart it each time.
  std::thread noise([&] {
    // `stop` is set only after the wait has returned. If each wake-up restarted the 100 ms, a
    // notification every 2 ms would keep the test waiting forever.
    while (!stop.load()) {
      cv.notify_all();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  auto start = std::chrono::steady_clock::now();
  auto r = cv.wait_timeout_while(m.lock().unwrap(), Duration::from_millis(100),
                                 [](int &v) { return v == 0; });
  // Measured before the join, so the last sleep of the noise thread does not count.
  auto elapsed = std::chrono::steady_clock::now() - start;
  stop = true;
  noise.join();
  ASSERT_TRUE(r.is_ok());
  auto pair = std::move(r).take_value();
  EXPECT_TRUE(pair.second.timed_out());
  EXPECT_GE(elapsed, std::chrono::milliseconds(100));
  EXPECT_LT(elapsed, velk_test::EVENTUALLY_LIMIT);
}

TEST(PoisonCondvar, WaitTimeoutWhileReturnsWhenTheConditionClears) {
  Mutex<int> m{0};
  Condvar cv;
  std::thread setter([&] {
    velk_test::settle();
    *m.lock().unwrap() = 1;
    cv.notify_one();
  });
  // The longest duration must not wrap round into an early time-out. If the setter is faster than
  // this call, the condition is already false and the wait returns without sleeping.
  auto r = cv.wait_timeout_while(m.lock().unwrap(), Duration::MAX,
                                 [](int &v) { return v == 0; });
  setter.join();
  ASSERT_TRUE(r.is_ok());
  auto pair = std::move(r).take_value();
  EXPECT_FALSE(pair.second.timed_out());
  EXPECT_EQ(*pair.first, 1);
}

TEST(PoisonCondvar, WaitOnAPoisonedMutexReportsIt) {
  Mutex<int> m{0};
  poison_by_panic(m);
  // The guard comes out of the error, but the mutex remains flagged, since clear_poison is not
  // called.
  auto g = m.lock().take_error().into_inner();
  // The poison is reported when the wait ends, and the error carries the same pair as a success,
  // so the time-out result is not lost.
  auto r = STATIC_CONDVAR.wait_timeout(static_cast<MutexGuard<int> &&>(g),
                                       Duration::from_millis(1));
  ASSERT_TRUE(r.is_err());
  EXPECT_TRUE(std::move(r).take_error().into_inner().second.timed_out());
}

TEST(PoisonErrors, TextsAndDebugForms) {
  Mutex<int> m{0};
  poison_by_panic(m);
  // Not unwrapped and kept alive on purpose: the guard inside it is what makes the next try_lock
  // fail with would-block.
  auto poisoned = m.lock();
  ASSERT_TRUE(poisoned.is_err());
  EXPECT_EQ(render<"{}">(poisoned.error_ref()),
            "poisoned lock: another task failed inside");
  EXPECT_EQ(render<"{:?}">(poisoned.error_ref()), "PoisonError { .. }");
  auto held = m.try_lock(); // held by `poisoned`'s guard: would block
  ASSERT_TRUE(held.is_err());
  EXPECT_EQ(render<"{}">(held.error_ref()),
            "try_lock failed because the operation would block");
  EXPECT_EQ(render<"{:?}">(held.error_ref()), "WouldBlock");
  { auto released = std::move(poisoned).take_error().into_inner(); }
  // Succeeds in locking only because the scope above released the guard; the error now tells of
  // the poison and no longer of a held lock.
  auto try_poisoned = m.try_lock();
  ASSERT_TRUE(try_poisoned.is_err());
  EXPECT_EQ(render<"{}">(try_poisoned.error_ref()),
            "poisoned lock: another task failed inside");
  EXPECT_EQ(render<"{:?}">(try_poisoned.error_ref()), "Poisoned(..)");
  EXPECT_EQ(render<"{:?}">(STATIC_CONDVAR), "Condvar { .. }");
}

TEST(WouldBlock, DisplayAndDebugForms) {
  velk::std::sync::nonpoison::WouldBlock e;
  EXPECT_EQ(render<"{}">(e),
            "try_lock failed because the operation would block");
  // Display pads like any text; the debug form is the quoted word.
  EXPECT_EQ(render<"{:.7}">(e), "try_loc");
  EXPECT_EQ(render<"{:?}">(e), "\"WouldBlock\"");
}

// Unwrapping a poisoned lock's result is a contract violation: the program
// reports the poison error and its main ends with the panic.
TEST(PoisonChild, UnwrappingAPoisonedLockPanics) {
  const std::string poison_debug = "PoisonError { .. }";
  // `entry` is the argument that tells the child which call to make; `message` is the panic text
  // expected from its unwrap.
  struct Case {
    const char *entry;
    std::string message;
  };
  // The text ends with the debug form of the error, so try_lock differs from the blocking calls:
  // it has its own error type, printed as Poisoned(..).
  const Case cases[] = {
      {"mutex", "called `Result::unwrap()` on an `Err` value: " + poison_debug},
      {"try_lock", "called `Result::unwrap()` on an `Err` value: Poisoned(..)"},
      {"read", "called `Result::unwrap()` on an `Err` value: " + poison_debug},
      {"write", "called `Result::unwrap()` on an `Err` value: " + poison_debug},
      {"wait", "called `Result::unwrap()` on an `Err` value: " + poison_debug},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.entry);
    velk_test::ChildResult r =
        velk_test::run_child_with_args("std_sync_lock_poisoned", {c.entry});
    EXPECT_EQ(r.exit_code(), 101) << r.describe() << r.stderr_text;
    // The exact match also shows that nothing was printed after the failed unwrap.
    EXPECT_EQ(r.stdout_text, "poisoned\n");
    // The two poisoning panics are reported first, then the unwrap's, at
    // the child's unwrap.
    const std::regex unwrap_report(
        velk_test::panic_report(c.message, "[^\n]*lock_poisoned\\.cpp"));
    // A search and not a full match, because the reports of the poisoning panics stand in the same
    // text.
    EXPECT_TRUE(std::regex_search(r.stderr_text, unwrap_report))
        << r.stderr_text;
    // The newline on each side makes sure that the message fills a line of its own.
    EXPECT_NE(r.stderr_text.find("\npoisoning the mutex\n"), std::string::npos)
        << r.stderr_text;
    EXPECT_NE(r.stderr_text.find("\npoisoning the lock\n"), std::string::npos)
        << r.stderr_text;
  }
}

} // namespace
