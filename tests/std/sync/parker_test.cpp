// Tests of the futex thread parker: the token, its limit of one, time-outs
// and wake-ups from other threads.
#include "std/src/sys/sync/thread_parking/futex.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "core/src/time.h"
#include "tests/std/sync/eventually.h"
#include "tests/std/sync/stress_scale.h"
#include "gtest/gtest.h"

namespace {

using velk::core::time::Duration;
using velk::std::sys::sync::thread_parking::futex::Parker;
using Clock = std::chrono::steady_clock;

static_assert(sizeof(Parker) == sizeof(std::atomic<int32_t>));

constinit Parker STATIC_PARKER;

TEST(Parker, UnparkBeforeParkReturnsAtOnce) {
  EXPECT_EQ(STATIC_PARKER.state_value(), Parker::EMPTY);
  STATIC_PARKER.unpark();
  EXPECT_EQ(STATIC_PARKER.state_value(), Parker::NOTIFIED);
  STATIC_PARKER.park();
  EXPECT_EQ(STATIC_PARKER.state_value(), Parker::EMPTY);
}

TEST(Parker, TokensDoNotAccumulate) {
  const Duration timeout = Duration::from_millis(80);
  Parker p;
  p.unpark();
  p.unpark();
  EXPECT_EQ(p.state_value(), Parker::NOTIFIED);
  auto start = Clock::now();
  p.park_timeout(timeout); // consumes the single token
  p.park_timeout(timeout); // no second token: runs into the time-out
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(80));
  EXPECT_EQ(p.state_value(), Parker::EMPTY);
}

TEST(Parker, ParkTimeoutWithATokenDoesNotSleep) {
  Parker p;
  p.unpark();
  // Had it slept, the second park would not find the state EMPTY and the
  // first would have consumed nothing.
  p.park_timeout(Duration::from_secs(3600));
  EXPECT_EQ(p.state_value(), Parker::EMPTY);
}

TEST(Parker, ParkTimeoutExpiresWithoutAToken) {
  const Duration timeouts[] = {Duration::ZERO, Duration::from_millis(30)};
  for (Duration timeout : timeouts) {
    Parker p;
    auto start = Clock::now();
    p.park_timeout(timeout);
    EXPECT_GE(Clock::now() - start,
              std::chrono::nanoseconds(timeout.subsec_nanos()));
    EXPECT_EQ(p.state_value(), Parker::EMPTY);
  }
}

// An untimed park, and a timed one whose time-out is too far off to add a
// deadline, both sleep until another thread unparks them.
struct SleepingPark {
  const char *name;
  void (*park)(Parker &);
};

constexpr SleepingPark SLEEPING_PARKS[] = {
    {"park", [](Parker &p) { p.park(); }},
    {"park_timeout(Duration::MAX)",
     [](Parker &p) { p.park_timeout(Duration::MAX); }},
};

TEST(Parker, ParkSleepsUntilUnparked) {
  for (const SleepingPark &c : SLEEPING_PARKS) {
    SCOPED_TRACE(c.name);
    Parker p;
    std::atomic<bool> returned{false};
    std::thread owner([&] {
      c.park(p);
      returned = true;
    });
    ASSERT_TRUE(velk_test::eventually(
        [&] { return p.state_value() == Parker::PARKED; }));
    velk_test::settle();
    EXPECT_FALSE(returned.load());
    p.unpark();
    owner.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(p.state_value(), Parker::EMPTY);
  }
}

// Two threads hand a turn back and forth by parking and unparking each
// other; a lost token leaves both parked forever.
TEST(Parker, PingPongLosesNoToken) {
  const int rounds = velk_test::stress_iterations(20'000);
  Parker parkers[2];
  std::atomic<int> turn{0};
  int moves[2] = {0, 0};
  auto player = [&](int me) {
    for (int i = 0; i < rounds; ++i) {
      while (turn.load(std::memory_order_acquire) != me)
        parkers[me].park();
      ++moves[me];
      turn.store(1 - me, std::memory_order_release);
      parkers[1 - me].unpark();
    }
  };
  std::thread a(player, 0), b(player, 1);
  a.join();
  b.join();
  EXPECT_EQ(moves[0], rounds);
  EXPECT_EQ(moves[1], rounds);
}

} // namespace
