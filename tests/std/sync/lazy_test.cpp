// Tests of the thread-shared lazy value: one constructor run across racing
// threads, constant initialisation, and what it destroys.
#include "std/src/sync/lazy_lock.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/src/panicking.h"
#include "tests/support/catch_panic.h"
#include "tests/support/live_counts.h"

namespace {

using velk::std::sync::LazyLock;

constexpr int RACERS = 8;
// Each round sleeps 2 ms inside its one construction, so 50 rounds spend at least 100 ms sleeping
// and 5 rounds at least 10 ms.
constexpr int ROUNDS = VELK_TEST_UNDER_EMULATOR ? 5 : 50;

// At file scope because make_static_value is passed as a plain function pointer and cannot capture
// a counter. The test below expects it to start at 0, so no other test may force STATIC_LAZY.
std::atomic<int> static_constructions{0};
unsigned make_static_value() {
  static_constructions.fetch_add(1);
  return 0xC0FFEE;
}

// constinit stops the build if this initialiser ever needs code at start-up; the assertion after
// it keeps the static free of a destructor run at exit.
constinit LazyLock<unsigned> STATIC_LAZY(&make_static_value);
static_assert(std::is_trivially_destructible_v<LazyLock<unsigned>>);

std::atomic<int> panicking_constructions{0};
unsigned panicking_constructor() {
  panicking_constructions.fetch_add(1);
  velk::core::panicking::panic("constructor gave up");
}

// The constructor runs once: after it panicked, every access panics with
// the poisoning message instead of running it again.
TEST(LazyLock, AccessAfterAPanickingConstructorPanics) {
  LazyLock<unsigned> lazy(&panicking_constructor);
  const char *expected[] = {"constructor gave up",
                            "LazyLock instance has previously been poisoned",
                            "LazyLock instance has previously been poisoned"};
  // The first force lets the constructor's own message through; the second and third meet the
  // poisoned state, so the count below stays at 1.
  for (const char *message : expected)
    EXPECT_EQ(velk_test::panic_message([&] { (void)lazy.force(); }), message);
  EXPECT_EQ(panicking_constructions.load(), 1);
  // Unlike force, get does not panic on a poisoned lock: it reports that there is no value.
  EXPECT_TRUE(lazy.get().is_none());
}

TEST(LazyLock, ConstantInitialisedUntilFirstForce) {
  // get only looks: the count is still 0 after it, and the first force is what runs the
  // constructor.
  EXPECT_TRUE(STATIC_LAZY.get().is_none());
  EXPECT_EQ(static_constructions.load(), 0);
  EXPECT_EQ(STATIC_LAZY.force(), 0xC0FFEEu);
  EXPECT_EQ(*STATIC_LAZY, 0xC0FFEEu);
  ASSERT_TRUE(STATIC_LAZY.get().is_some());
  EXPECT_EQ(&*STATIC_LAZY.get(), &STATIC_LAZY.force());
  EXPECT_EQ(static_constructions.load(), 1);
}

struct Slow {
  int value;
};

TEST(LazyLock, RacingThreadsShareOneConstruction) {
  for (int round = 0; round < ROUNDS; ++round) {
    SCOPED_TRACE(round);
    std::atomic<int> runs{0};
    // The sleep holds the run open so that other racers arrive while it is in progress, not after
    // it.
    auto construct = [&runs, round] {
      runs.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      return Slow{round};
    };
    LazyLock<Slow, decltype(construct)> lazy(construct);
    // Threads spin on this gate until all have been created, so that they reach force close
    // together.
    std::atomic<bool> go{false};
    std::vector<const Slow *> seen(RACERS, nullptr);
    std::vector<int> values(RACERS, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < RACERS; ++t) {
      threads.emplace_back([&, t] {
        while (!go.load(std::memory_order_acquire)) {
        }
        const Slow &s = lazy.force();
        // Each thread writes only its own slot, so the vectors need no lock; the joins make the
        // writes visible to the checks.
        seen[t] = &s;
        values[t] = s.value;
      });
    }
    go.store(true, std::memory_order_release);
    for (std::thread &th : threads)
      th.join();
    EXPECT_EQ(runs.load(), 1);
    for (int t = 0; t < RACERS; ++t) {
      // Equal addresses show that the racers share one object, which equal values alone would not.
      EXPECT_EQ(seen[t], seen[0]) << t;
      EXPECT_EQ(values[t], round) << t;
    }
  }
}

// Counts live constructors and values: an unforced lock destroys its
// constructor, a forced one its value (the constructor is consumed by the
// run).
using Counts = velk_test::LiveCounts;
using Value = velk_test::CountedValue;
using Constructor = velk_test::CountedConstructor;

TEST(LazyLock, DestroysTheConstructorOrTheValueWhicheverItHolds) {
  // Declared outside the block because both locks report to it when they are destroyed at the
  // closing brace.
  Counts counts;
  {
    LazyLock<Value, Constructor> unforced{Constructor(&counts)};
    LazyLock<Value, Constructor> forced{Constructor(&counts)};
    EXPECT_EQ(counts.constructors, 2);
    (void)forced.force();
    // Forcing turned one of the two constructors into a value: 2 and 0 became 1 and 1, and leaving
    // the block must bring both to 0.
    EXPECT_EQ(counts.constructors, 1);
    EXPECT_EQ(counts.values, 1);
  }
  EXPECT_EQ(counts.constructors, 0);
  EXPECT_EQ(counts.values, 0);
}

} // namespace
