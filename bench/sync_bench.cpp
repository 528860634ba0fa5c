// Lock throughput: the futex Mutex against pthread_mutex_t and std::mutex,
// uncontended and with 2, 4 and 8 threads, the futex RwLock against
// pthread_rwlock_t and std::shared_mutex under a read-mostly load, and the
// futex Condvar against pthread_cond_t handing a turn back and forth between
// two threads, notifying under the lock and after unlocking it.
#include <pthread.h>

#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include <benchmark/benchmark.h>

#include "std/src/sync/poison/mutex.h"
#include "std/src/sys/sync/condvar/futex.h"
#include "std/src/sys/sync/mutex/futex.h"
#include "std/src/sys/sync/rwlock/futex.h"

namespace {

using VelkMutex = velk::std::sys::sync::mutex::futex::Mutex;
using VelkRwLock = velk::std::sys::sync::rwlock::futex::RwLock;
using VelkCondvar = velk::std::sys::sync::condvar::futex::Condvar;

// Each contender gets the same interface: lock(), unlock(), and for the
// reader-writer locks read()/read_unlock().
struct PthreadMutex {
  pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER;
  void lock() { pthread_mutex_lock(&m); }
  void unlock() { pthread_mutex_unlock(&m); }
};

struct StdMutex {
  std::mutex m;
  void lock() { m.lock(); }
  void unlock() { m.unlock(); }
};

// The poisoning wrapper: the raw lock plus the guard's panic checks.
struct VelkPoisonMutex {
  velk::std::sync::Mutex<uint64_t> m{0};
};

struct PthreadRwLock {
  pthread_rwlock_t l = PTHREAD_RWLOCK_INITIALIZER;
  void read() { pthread_rwlock_rdlock(&l); }
  void read_unlock() { pthread_rwlock_unlock(&l); }
  void write() { pthread_rwlock_wrlock(&l); }
  void write_unlock() { pthread_rwlock_unlock(&l); }
};

struct StdSharedMutex {
  std::shared_mutex l;
  void read() { l.lock_shared(); }
  void read_unlock() { l.unlock_shared(); }
  void write() { l.lock(); }
  void write_unlock() { l.unlock(); }
};

// The shared state of a contended run: the lock and the counter it guards,
// on their own cache lines so that only the lock traffic is measured.
template <class L> struct Shared {
  alignas(64) L lock;
  alignas(64) uint64_t counter = 0;
};

template <class L> Shared<L> &shared() {
  static Shared<L> s;
  return s;
}

template <class L> void BM_MutexUncontended(benchmark::State &state) {
  L lock;
  uint64_t counter = 0;
  for (auto _ : state) {
    lock.lock();
    benchmark::DoNotOptimize(++counter);
    lock.unlock();
  }
}
BENCHMARK_TEMPLATE(BM_MutexUncontended, VelkMutex);
BENCHMARK_TEMPLATE(BM_MutexUncontended, PthreadMutex);
BENCHMARK_TEMPLATE(BM_MutexUncontended, StdMutex);

void BM_PoisonMutexUncontended(benchmark::State &state) {
  VelkPoisonMutex lock;
  for (auto _ : state) {
    auto guard = lock.m.lock().unwrap();
    benchmark::DoNotOptimize(++*guard);
  }
}
BENCHMARK(BM_PoisonMutexUncontended);

// Every thread increments the shared counter under the lock; the rate of
// increments over all threads is the throughput.
template <class L> void BM_MutexContended(benchmark::State &state) {
  Shared<L> &s = shared<L>();
  for (auto _ : state) {
    s.lock.lock();
    benchmark::DoNotOptimize(++s.counter);
    s.lock.unlock();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_MutexContended, VelkMutex)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_MutexContended, PthreadMutex)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_MutexContended, StdMutex)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->UseRealTime();

// As above with a longer critical section (a chain of dependent multiplies,
// some hundred nanoseconds), where waiting it out by spinning pays off more.
constexpr int SECTION_STEPS = 200;

template <class L> void BM_MutexContendedLongSection(benchmark::State &state) {
  Shared<L> &s = shared<L>();
  for (auto _ : state) {
    s.lock.lock();
    uint64_t x = s.counter;
    for (int i = 0; i < SECTION_STEPS; ++i)
      x = x * 6364136223846793005u + 1;
    benchmark::DoNotOptimize(s.counter = x);
    s.lock.unlock();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_MutexContendedLongSection, VelkMutex)
    ->Threads(2)
    ->Threads(8)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_MutexContendedLongSection, PthreadMutex)
    ->Threads(2)
    ->Threads(8)
    ->UseRealTime();

// Nine reads to one write per thread, reading or bumping the counter.
constexpr uint64_t WRITE_EVERY = 10;

template <class L> void BM_RwLockReadMostly(benchmark::State &state) {
  Shared<L> &s = shared<L>();
  uint64_t i = 0;
  for (auto _ : state) {
    if (++i % WRITE_EVERY == 0) {
      s.lock.write();
      benchmark::DoNotOptimize(++s.counter);
      s.lock.write_unlock();
    } else {
      s.lock.read();
      benchmark::DoNotOptimize(s.counter);
      s.lock.read_unlock();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_RwLockReadMostly, VelkRwLock)->Threads(4)->UseRealTime();
BENCHMARK_TEMPLATE(BM_RwLockReadMostly, PthreadRwLock)
    ->Threads(4)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_RwLockReadMostly, StdSharedMutex)
    ->Threads(4)
    ->UseRealTime();

// A mutex and a condition variable, as each contender pairs them.
struct VelkCondvarPair {
  VelkMutex m;
  VelkCondvar cv;
  void lock() { m.lock(); }
  void unlock() { m.unlock(); }
  void wait() { cv.wait(m); }
  void notify_one() { cv.notify_one(); }
};

struct PthreadCondvarPair {
  pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t cv = PTHREAD_COND_INITIALIZER;
  void lock() { pthread_mutex_lock(&m); }
  void unlock() { pthread_mutex_unlock(&m); }
  void wait() { pthread_cond_wait(&cv, &m); }
  void notify_one() { pthread_cond_signal(&cv); }
};

// Where the notifier calls notify_one: still holding the mutex (the common
// form, the waiter then wakes to a held lock) or just after releasing it.
struct UnderLock {
  static constexpr bool UNDER_LOCK = true;
};
struct AfterUnlock {
  static constexpr bool UNDER_LOCK = false;
};

// A turn passed between two threads through one condition variable: each
// sets `turn` to the other under the mutex, notifies, and waits for the
// turn to come back.
template <class C, class Where> struct TurnTable {
  C c;
  int turn = 0;
  bool stop = false;

  // Called with the mutex held; returns with it held and the turn back at
  // `self` (or the table stopped).
  void hand_over(int self, int next) {
    turn = next;
    if (Where::UNDER_LOCK) {
      c.notify_one();
    } else {
      c.unlock();
      c.notify_one();
      c.lock();
    }
    while (turn != self && !stop)
      c.wait();
  }
};

template <class C, class Where> void run_partner(TurnTable<C, Where> *t) {
  t->c.lock();
  while (t->turn != 1)
    t->c.wait();
  while (!t->stop)
    t->hand_over(1, 0);
  t->c.unlock();
}

// One iteration is a round trip, two hand-overs, each a wake-up of a
// sleeping thread. Run the process pinned to one CPU (taskset) for the
// loaded case: the woken thread then shares the CPU with its notifier.
template <class C, class Where>
void BM_CondvarHandoff(benchmark::State &state) {
  TurnTable<C, Where> t;
  std::thread partner(run_partner<C, Where>, &t);
  t.c.lock();
  for (auto _ : state)
    t.hand_over(0, 1);
  t.stop = true;
  t.c.notify_one();
  t.c.unlock();
  partner.join();
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK_TEMPLATE(BM_CondvarHandoff, VelkCondvarPair, UnderLock)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_CondvarHandoff, PthreadCondvarPair, UnderLock)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_CondvarHandoff, VelkCondvarPair, AfterUnlock)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_CondvarHandoff, PthreadCondvarPair, AfterUnlock)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
