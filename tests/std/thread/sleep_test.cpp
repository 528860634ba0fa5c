// Tests of sleeping: no call for a zero duration, the whole duration despite
// signals, and deadlines in the past. The test program counts the library's
// nanosleep and clock_nanosleep calls by defining them itself and
// forwarding to the C library's.
#include "std/src/thread/functions.h"

#include <atomic>
#include <csignal>
#include <ctime>
#include <dlfcn.h>
#include <pthread.h>
#include <thread>

#include <gtest/gtest.h>

#include "std/src/time.h"

namespace {
// Per thread: only the calls of the thread under test count.
thread_local int nanosleep_calls = 0;
thread_local int clock_nanosleep_calls = 0;
thread_local int interrupted_calls = 0;
} // namespace

extern "C" int nanosleep(const struct timespec *req, struct timespec *rem) {
  using Fn = int (*)(const struct timespec *, struct timespec *);
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "nanosleep"));
  ++nanosleep_calls;
  const int r = real(req, rem);
  if (r != 0)
    ++interrupted_calls;
  return r;
}

extern "C" int clock_nanosleep(clockid_t clock, int flags,
                               const struct timespec *req,
                               struct timespec *rem) {
  using Fn =
      int (*)(clockid_t, int, const struct timespec *, struct timespec *);
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "clock_nanosleep"));
  ++clock_nanosleep_calls;
  return real(clock, flags, req, rem);
}

namespace {

namespace thread = velk::std::thread;
using velk::core::time::Duration;
using velk::std::time::Instant;

class Sleep : public testing::Test {
protected:
  void SetUp() override {
    nanosleep_calls = 0;
    clock_nanosleep_calls = 0;
    interrupted_calls = 0;
  }
};

TEST_F(Sleep, ZeroMakesNoCall) {
  thread::sleep(Duration::ZERO);
  thread::sleep_ms(0);
  EXPECT_EQ(nanosleep_calls, 0);
  // The counter does count: a real sleep goes through it.
  thread::sleep(Duration::from_nanos(1));
  EXPECT_EQ(nanosleep_calls, 1);
}

void on_signal(int) {}

TEST_F(Sleep, SignalsDoNotShortenIt) {
  // A handler without SA_RESTART: each signal interrupts nanosleep.
  struct sigaction sa = {};
  sa.sa_handler = &on_signal;
  sigemptyset(&sa.sa_mask);
  struct sigaction old;
  ASSERT_EQ(sigaction(SIGUSR1, &sa, &old), 0);

  const pthread_t sleeper = pthread_self();
  std::atomic<bool> sleeping{true};
  std::thread pest([&] {
    while (sleeping) {
      pthread_kill(sleeper, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
  });
  const Duration length = Duration::from_millis(200);
  const Instant start = Instant::now();
  thread::sleep(length);
  const Duration slept = start.elapsed();
  sleeping.store(false);
  pest.join();
  ASSERT_EQ(sigaction(SIGUSR1, &old, nullptr), 0);

  EXPECT_GE(slept, length);
  EXPECT_GE(interrupted_calls, 1);
  EXPECT_EQ(nanosleep_calls, interrupted_calls + 1);
}

TEST_F(Sleep, UntilAPassedDeadlineReturnsAfterOneCall) {
  const Instant past = Instant::now();
  thread::sleep_until(past);
  EXPECT_EQ(clock_nanosleep_calls, 1);
  // An absolute deadline: one taken as relative would be the clock's whole
  // reading, hours or days of sleep.
  const Instant soon = Instant::now() + Duration::from_millis(20);
  thread::sleep_until(soon);
  EXPECT_GE(Instant::now(), soon);
}

TEST_F(Sleep, MillisecondsAreMilliseconds) {
  const Instant start = Instant::now();
  thread::sleep_ms(30);
  EXPECT_GE(start.elapsed(), Duration::from_millis(30));
}

} // namespace
