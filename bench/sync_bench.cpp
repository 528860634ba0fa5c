// Lock throughput: the futex Mutex against pthread_mutex_t and std::mutex,
// uncontended and with 2, 4 and 8 threads, and the futex RwLock against
// pthread_rwlock_t and std::shared_mutex under a read-mostly load.
#include <pthread.h>

#include <cstdint>
#include <mutex>
#include <shared_mutex>

#include <benchmark/benchmark.h>

#include "std/src/sync/poison/mutex.h"
#include "std/src/sys/sync/mutex/futex.h"
#include "std/src/sys/sync/rwlock/futex.h"

namespace {

using VelkMutex = velk::std::sys::sync::mutex::futex::Mutex;
using VelkRwLock = velk::std::sys::sync::rwlock::futex::RwLock;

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

} // namespace

BENCHMARK_MAIN();
