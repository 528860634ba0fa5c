// Tests of the futex wrapper: waits, deadlines, wake counts and signals.
#include "core/src/sync/atomic.h"
#include "std/src/sys/pal/posix/futex.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/src/time.h"
#include "tests/std/sync/eventually.h"
#include "gtest/gtest.h"

namespace {

namespace futex = velk::std::sys::pal::posix::futex;
using velk::None;
using velk::Option;
using velk::Some;
using velk::core::time::Duration;
using Clock = std::chrono::steady_clock;

std::chrono::nanoseconds to_chrono(Duration d) {
  return std::chrono::seconds(d.as_secs()) +
         std::chrono::nanoseconds(d.subsec_nanos());
}

TEST(FutexWait, ReturnsAtOnceWhenTheWordDiffers) {
  velk::Atomic<uint32_t> word{7};
  // Had it slept, the time-out would have made it return false.
  EXPECT_TRUE(futex::futex_wait(&word, 6, Some(Duration::from_secs(2))));
  EXPECT_TRUE(futex::futex_wait(&word, 0, None));
}

TEST(FutexWait, TimesOutNoEarlierThanTheDeadline) {
  const Duration timeouts[] = {Duration::ZERO, Duration::NANOSECOND,
                               Duration::from_millis(20),
                               Duration(0, 150'000'000)};
  for (Duration timeout : timeouts) {
    SCOPED_TRACE(testing::Message() << to_chrono(timeout).count() << " ns");
    velk::Atomic<uint32_t> word{0};
    auto start = Clock::now();
    EXPECT_FALSE(futex::futex_wait(&word, 0, Some(timeout)));
    EXPECT_GE(Clock::now() - start, to_chrono(timeout));
  }
}

TEST(FutexWait, DeadlineBeyondTheClockWaitsWithoutOne) {
  const Duration timeouts[] = {
      Duration::MAX,
      Duration::from_secs(static_cast<uint64_t>(INT64_MAX)),
      Duration(static_cast<uint64_t>(INT64_MAX) - 1, 999'999'999),
  };
  for (Duration timeout : timeouts) {
    SCOPED_TRACE(testing::Message() << timeout.as_secs() << " s");
    velk::Atomic<uint32_t> word{0};
    std::atomic<int> result{-1};
    std::thread waiter(
        [&] { result = futex::futex_wait(&word, 0, Some(timeout)) ? 1 : 0; });
    velk_test::settle();
    // Neither timed out nor rejected by the kernel: still asleep.
    EXPECT_EQ(result.load(), -1);
    word.store(1, velk::atomic::SeqCst);
    futex::futex_wake(&word);
    waiter.join();
    EXPECT_EQ(result.load(), 1);
  }
}

TEST(FutexWake, WakesOneSleeperAtATime) {
  velk::Atomic<uint32_t> word{0};
  std::atomic<int> woken{0};
  auto sleeper = [&] {
    (void)futex::futex_wait(&word, 0, None);
    woken.fetch_add(1);
  };
  std::thread a(sleeper), b(sleeper);
  for (int expected = 1; expected <= 2; ++expected) {
    // A wake that finds nobody asleep yet reports false; retry until one
    // of the two has gone to sleep and is woken.
    ASSERT_TRUE(
        velk_test::eventually([&] { return futex::futex_wake(&word); }));
    ASSERT_TRUE(
        velk_test::eventually([&] { return woken.load() == expected; }));
    velk_test::settle();
    EXPECT_EQ(woken.load(), expected);
  }
  a.join();
  b.join();
  EXPECT_FALSE(futex::futex_wake(&word));
}

// How many threads the kernel has asleep on `word`: a requeue of every
// sleeper onto the word itself moves nobody and returns their number.
long sleepers_on(const velk::Atomic<uint32_t> &word) {
  return syscall(SYS_futex, &word, FUTEX_REQUEUE | FUTEX_PRIVATE_FLAG, 0,
                 static_cast<long>(INT_MAX), &word, 0);
}

// The one wake-all call comes once every sleeper is in the kernel's queue:
// a thread that went to sleep only after it would rightly stay asleep, and
// no fixed pause rules that out on a loaded machine.
TEST(FutexWake, WakeAllWakesEverySleeper) {
  constexpr int SLEEPERS = 4;
  velk::Atomic<uint32_t> word{0};
  std::atomic<int> woken{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < SLEEPERS; ++i)
    threads.emplace_back([&] {
      (void)futex::futex_wait(&word, 0, None);
      woken.fetch_add(1);
    });
  bool all_asleep =
      velk_test::eventually([&] { return sleepers_on(word) == SLEEPERS; });
  EXPECT_TRUE(all_asleep) << sleepers_on(word) << " of " << SLEEPERS
                          << " asleep";
  futex::futex_wake_all(&word);
  bool all_woken =
      velk_test::eventually([&] { return woken.load() == SLEEPERS; });
  EXPECT_TRUE(all_woken) << woken.load() << " of " << SLEEPERS << " woken";
  EXPECT_EQ(sleepers_on(word), 0);
  word.store(1, velk::atomic::SeqCst);
  futex::futex_wake_all(&word);
  for (std::thread &t : threads)
    t.join();
}

TEST(FutexWait, SignedWordsCompareByBitPattern) {
  velk::Atomic<int32_t> word{-1};
  EXPECT_FALSE(futex::futex_wait(&word, -1, Some(Duration::from_millis(1))));
  EXPECT_TRUE(futex::futex_wait(&word, 1, Some(Duration::from_secs(2))));
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    while (word.load(velk::atomic::SeqCst) == -1)
      (void)futex::futex_wait(&word, -1, None);
    done = true;
  });
  velk_test::settle();
  EXPECT_FALSE(done.load());
  word.store(0, velk::atomic::SeqCst);
  futex::futex_wake_all(&word);
  waiter.join();
  EXPECT_TRUE(done.load());
}

// Signals interrupt futex waits with EINTR when the handler is installed
// without SA_RESTART.
std::atomic<int> signals_handled{0};
void count_signal(int) { signals_handled.fetch_add(1); }

class FutexSignal : public testing::Test {
protected:
  void SetUp() override {
    struct sigaction sa = {};
    sa.sa_handler = count_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    ASSERT_EQ(sigaction(SIGUSR1, &sa, &old), 0);
    signals_handled = 0;
  }
  void TearDown() override { sigaction(SIGUSR1, &old, nullptr); }

  struct sigaction old = {};
};

TEST_F(FutexSignal, InterruptedTimedWaitKeepsItsDeadline) {
  const Duration timeout = Duration::from_millis(300);
  velk::Atomic<uint32_t> word{0};
  std::atomic<bool> finished{false};
  bool result = true;
  Clock::duration elapsed{};
  std::thread waiter([&] {
    auto start = Clock::now();
    result = futex::futex_wait(&word, 0, Some(timeout));
    elapsed = Clock::now() - start;
    finished = true;
  });
  // Keep interrupting: a wait that restarted its time-out at every signal
  // would not finish before the signals stop.
  auto give_up = Clock::now() + velk_test::EVENTUALLY_LIMIT;
  while (!finished.load() && Clock::now() < give_up) {
    pthread_kill(waiter.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  waiter.join();
  EXPECT_TRUE(finished.load());
  EXPECT_FALSE(result);
  EXPECT_GE(elapsed, to_chrono(timeout));
  EXPECT_LT(elapsed, velk_test::EVENTUALLY_LIMIT);
  EXPECT_GT(signals_handled.load(), 0);
}

TEST_F(FutexSignal, InterruptedWaitSleepsOnUntilWoken) {
  velk::Atomic<uint32_t> word{0};
  std::atomic<int> result{-1};
  std::thread waiter(
      [&] { result = futex::futex_wait(&word, 0, None) ? 1 : 0; });
  velk_test::settle();
  for (int i = 0; i < 5; ++i) {
    int before = signals_handled.load();
    pthread_kill(waiter.native_handle(), SIGUSR1);
    ASSERT_TRUE(
        velk_test::eventually([&] { return signals_handled.load() > before; }));
  }
  velk_test::settle();
  EXPECT_EQ(result.load(), -1);
  word.store(1, velk::atomic::SeqCst);
  futex::futex_wake(&word);
  waiter.join();
  EXPECT_EQ(result.load(), 1);
}

} // namespace
