// Threads: starting and joining an empty thread (the library's spawn
// against std::thread and a bare pthread_create/pthread_join), and a
// ping-pong between two threads (park/unpark against a
// std::condition_variable and a raw futex).
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include <benchmark/benchmark.h>

#include "std/src/thread/builder.h"
#include "std/src/thread/current.h"
#include "std/src/thread/functions.h"

namespace {

namespace vthread = velk::std::thread;

void BM_SpawnJoin_Velk(benchmark::State &state) {
  for (auto _ : state) {
    auto h = vthread::spawn([] {});
    benchmark::DoNotOptimize(std::move(h).join().is_ok());
  }
}
BENCHMARK(BM_SpawnJoin_Velk)->UseRealTime();

void BM_SpawnJoin_StdThread(benchmark::State &state) {
  for (auto _ : state)
    std::thread([] {}).join();
}
BENCHMARK(BM_SpawnJoin_StdThread)->UseRealTime();

void *nothing(void *) { return nullptr; }

void BM_SpawnJoin_Pthread(benchmark::State &state) {
  for (auto _ : state) {
    pthread_t t;
    pthread_create(&t, nullptr, &nothing, nullptr);
    pthread_join(t, nullptr);
  }
}
BENCHMARK(BM_SpawnJoin_Pthread)->UseRealTime();

// The same with the library's default stack size, so that the stack
// mapping costs the same on both sides.
void BM_SpawnJoin_PthreadSameStack(benchmark::State &state) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, vthread::Builder::DEFAULT_MIN_STACK);
  for (auto _ : state) {
    pthread_t t;
    pthread_create(&t, &attr, &nothing, nullptr);
    pthread_join(t, nullptr);
  }
  pthread_attr_destroy(&attr);
}
BENCHMARK(BM_SpawnJoin_PthreadSameStack)->UseRealTime();

// Ping-pong: the ball is an atomic word. 1 means the partner's turn, 0 the
// main thread's, 2 tells the partner to stop. One iteration is a round
// trip: two hand-overs, each waking the other thread.
constexpr std::uint32_t PARTNER = 1;
constexpr std::uint32_t MAIN = 0;
constexpr std::uint32_t STOP = 2;

void BM_PingPong_Park(benchmark::State &state) {
  std::atomic<std::uint32_t> ball{MAIN};
  vthread::Thread main_thread = vthread::current::current();
  auto partner = vthread::spawn([&ball, &main_thread] {
    for (;;) {
      std::uint32_t b;
      while ((b = ball.load(std::memory_order_acquire)) == MAIN)
        vthread::park();
      if (b == STOP)
        return;
      ball.store(MAIN, std::memory_order_release);
      main_thread.unpark();
    }
  });
  const vthread::Thread &other = partner.thread();
  for (auto _ : state) {
    ball.store(PARTNER, std::memory_order_release);
    other.unpark();
    while (ball.load(std::memory_order_acquire) != MAIN)
      vthread::park();
  }
  ball.store(STOP, std::memory_order_release);
  other.unpark();
  (void)std::move(partner).join();
}
BENCHMARK(BM_PingPong_Park)->UseRealTime();

void BM_PingPong_CondVar(benchmark::State &state) {
  std::mutex m;
  std::condition_variable cv;
  std::uint32_t ball = MAIN;
  std::thread partner([&] {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      cv.wait(lock, [&] { return ball != MAIN; });
      if (ball == STOP)
        return;
      ball = MAIN;
      cv.notify_all();
    }
  });
  for (auto _ : state) {
    std::unique_lock<std::mutex> lock(m);
    ball = PARTNER;
    cv.notify_all();
    cv.wait(lock, [&] { return ball == MAIN; });
  }
  {
    std::lock_guard<std::mutex> lock(m);
    ball = STOP;
  }
  cv.notify_all();
  partner.join();
}
BENCHMARK(BM_PingPong_CondVar)->UseRealTime();

void futex_wait(std::atomic<std::uint32_t> *word, std::uint32_t expected) {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t *>(word),
          FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void futex_wake(std::atomic<std::uint32_t> *word) {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t *>(word),
          FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// The ball itself is the futex word; every hand-over wakes the other side
// with one system call, as the parker does when its thread sleeps.
void BM_PingPong_Futex(benchmark::State &state) {
  std::atomic<std::uint32_t> ball{MAIN};
  std::thread partner([&ball] {
    for (;;) {
      std::uint32_t b;
      while ((b = ball.load(std::memory_order_acquire)) == MAIN)
        futex_wait(&ball, MAIN);
      if (b == STOP)
        return;
      ball.store(MAIN, std::memory_order_release);
      futex_wake(&ball);
    }
  });
  for (auto _ : state) {
    ball.store(PARTNER, std::memory_order_release);
    futex_wake(&ball);
    std::uint32_t b;
    while ((b = ball.load(std::memory_order_acquire)) != MAIN)
      futex_wait(&ball, b);
  }
  ball.store(STOP, std::memory_order_release);
  futex_wake(&ball);
  partner.join();
}
BENCHMARK(BM_PingPong_Futex)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
