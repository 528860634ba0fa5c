// Tests of the one-time initialisation primitive: exactly-once runs under
// racing threads, sleepers woken by the end of a run, poisoning and forced
// runs, and waiting.
#include "std/src/sync/once.h"

#include <atomic>
#include <cstdint>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <gtest/gtest.h>

#include "core/src/panicking.h"
#include "std/src/panic/catch_unwind.h"
#include "tests/std/sync/eventually.h"
#include "tests/support/catch_panic.h"
#include "tests/support/child_process.h"
#include "tests/support/panic_report.h"

namespace {

namespace futex_once = velk::std::sys::sync::once::futex;
using velk::std::sync::Once;
using velk::std::sync::OnceState;

constexpr int RACERS = 8;
constexpr int ROUNDS = VELK_TEST_UNDER_EMULATOR ? 5 : 50;

std::uint32_t state_of(const Once &once) {
  return once.raw().word() & futex_once::STATE_MASK;
}

// Blocks the calling thread until the word of `once` shows a sleeper.
bool sleeper_queued(const Once &once) {
  return velk_test::eventually(
      [&] { return (once.raw().word() & futex_once::QUEUED) != 0; });
}

constinit Once STATIC_ONCE;

TEST(Once, StartsIncompleteInConstantInitialisedStorage) {
  EXPECT_EQ(STATIC_ONCE.raw().word(), futex_once::INCOMPLETE);
  EXPECT_FALSE(STATIC_ONCE.is_completed());
  int runs = 0;
  STATIC_ONCE.call_once([&] { ++runs; });
  STATIC_ONCE.call_once([&] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(STATIC_ONCE.is_completed());
  EXPECT_EQ(STATIC_ONCE.raw().word(), futex_once::COMPLETE);
}

// Every racer returns only after the one initialiser finished, and sees what
// it wrote.
TEST(Once, RacingThreadsRunTheInitialiserExactlyOnce) {
  for (int round = 0; round < ROUNDS; ++round) {
    SCOPED_TRACE(round);
    Once once;
    std::atomic<int> runs{0};
    int payload = 0; // written by the initialiser only, read by all after
    std::atomic<bool> go{false};
    std::vector<int> seen(RACERS, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < RACERS; ++t) {
      threads.emplace_back([&, t] {
        while (!go.load(std::memory_order_acquire)) {
        }
        once.call_once([&] {
          runs.fetch_add(1, std::memory_order_relaxed);
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
          payload = 1000 + round;
        });
        seen[t] = payload;
      });
    }
    go.store(true, std::memory_order_release);
    for (std::thread &th : threads)
      th.join();
    EXPECT_EQ(runs.load(), 1);
    for (int t = 0; t < RACERS; ++t)
      EXPECT_EQ(seen[t], 1000 + round) << t;
    EXPECT_EQ(once.raw().word(), futex_once::COMPLETE);
  }
}

// The initialiser holds the run until a second caller has gone to sleep on
// the word; the end of the run must wake it, or the test hangs.
TEST(Once, EndOfRunWakesCallerThatSleptBehindIt) {
  Once once;
  std::atomic<bool> second_returned{false};
  std::atomic<bool> second_ran{false};
  bool queued_seen = false;
  std::thread second;
  once.call_once([&] {
    second = std::thread([&] {
      once.call_once([&] { second_ran = true; });
      second_returned = true;
    });
    queued_seen = sleeper_queued(once);
    EXPECT_EQ(state_of(once), futex_once::RUNNING);
    velk_test::settle();
    EXPECT_FALSE(second_returned.load());
  });
  second.join();
  EXPECT_TRUE(queued_seen);
  EXPECT_TRUE(second_returned.load());
  EXPECT_FALSE(second_ran.load());
  // The swap that ends the run clears the sleeper bit with the state.
  EXPECT_EQ(once.raw().word(), futex_once::COMPLETE);
}

TEST(Once, ForcedRunThatGivesUpPoisonsAndTheNextForcedRunSeesIt) {
  Once once;
  std::vector<bool> poisoned_seen;
  once.call_once_force([&](OnceState &state) {
    poisoned_seen.push_back(state.is_poisoned());
    state.poison();
  });
  EXPECT_FALSE(once.is_completed());
  EXPECT_EQ(once.raw().word(), futex_once::POISONED);

  once.call_once_force(
      [&](OnceState &state) { poisoned_seen.push_back(state.is_poisoned()); });
  EXPECT_TRUE(once.is_completed());
  once.call_once_force(
      [&](OnceState &state) { poisoned_seen.push_back(state.is_poisoned()); });
  once.call_once([&] { poisoned_seen.push_back(true); });
  EXPECT_EQ(poisoned_seen, (std::vector<bool>{false, true}));
}

// An initialiser that panics leaves the Once poisoned: the unforced entry
// panics at its caller, the forced one runs and is told.
TEST(Once, PanickingInitialiserPoisons) {
  Once once;
  auto first = velk::std::panic::catch_unwind(
      [&] { once.call_once([] { velk::core::panicking::panic("init"); }); });
  EXPECT_TRUE(first.is_err());
  EXPECT_EQ(state_of(once), futex_once::POISONED);
  bool ran = false;
  EXPECT_EQ(
      velk_test::panic_message([&] { once.call_once([&] { ran = true; }); }),
      "Once instance has previously been poisoned");
  EXPECT_FALSE(ran);
  bool saw_poison = false;
  once.call_once_force(
      [&](OnceState &state) { saw_poison = state.is_poisoned(); });
  EXPECT_TRUE(saw_poison);
  EXPECT_TRUE(once.is_completed());
}

// A caller asleep behind an initialiser that panics is woken by the
// unwinding run's end and finds the Once poisoned.
TEST(Once, PanickingRunWakesItsSleepers) {
  Once once;
  bool second_panicked = false;
  bool second_ran = false;
  bool queued_seen = false;
  std::thread second;
  auto run = velk::std::panic::catch_unwind([&] {
    once.call_once([&] {
      second = std::thread([&] {
        second_panicked = velk::std::panic::catch_unwind([&] {
                            once.call_once([&] { second_ran = true; });
                          }).is_err();
      });
      queued_seen = sleeper_queued(once);
      velk::core::panicking::panic("initialiser gave up");
    });
  });
  second.join();
  EXPECT_TRUE(run.is_err());
  EXPECT_TRUE(queued_seen);
  EXPECT_TRUE(second_panicked);
  EXPECT_FALSE(second_ran);
  EXPECT_EQ(once.raw().word(), futex_once::POISONED);
}

TEST(Once, WaitReturnsOnlyAfterAnotherThreadCompletesTheRun) {
  Once once;
  std::atomic<bool> initialised{false};
  std::atomic<bool> waiter_saw_initialised{false};
  std::thread waiter([&] {
    once.wait();
    waiter_saw_initialised = initialised.load();
  });
  ASSERT_TRUE(sleeper_queued(once));
  EXPECT_EQ(state_of(once), futex_once::INCOMPLETE);
  once.call_once([&] { initialised = true; });
  waiter.join();
  EXPECT_TRUE(waiter_saw_initialised.load());
  EXPECT_EQ(once.raw().word(), futex_once::COMPLETE);
}

TEST(Once, WaitForceSleepsThroughPoisoningUntilAForcedRunCompletes) {
  Once once;
  once.call_once_force([](OnceState &state) { state.poison(); });
  std::atomic<bool> returned{false};
  std::thread waiter([&] {
    once.wait_force();
    returned = true;
  });
  ASSERT_TRUE(sleeper_queued(once));
  EXPECT_EQ(state_of(once), futex_once::POISONED);
  // A forced run that gives up again keeps the waiter asleep.
  once.call_once_force([](OnceState &state) { state.poison(); });
  velk_test::settle();
  EXPECT_FALSE(returned.load());
  ASSERT_TRUE(sleeper_queued(once));
  bool saw_poison = false;
  once.call_once_force(
      [&](OnceState &state) { saw_poison = state.is_poisoned(); });
  waiter.join();
  EXPECT_TRUE(returned.load());
  EXPECT_TRUE(saw_poison);
}

TEST(Once, CompletedOnceReturnsAtOnceFromEveryEntry) {
  Once once;
  once.call_once([] {});
  once.wait();
  once.wait_force();
  int runs = 0;
  once.call_once([&] { ++runs; });
  once.call_once_force([&](OnceState &) { ++runs; });
  EXPECT_EQ(runs, 0);
}

// A poisoned `Once` refuses the unforced entries with a panic at the
// caller's position, whether an initialiser gave up or panicked; the child
// is started through the runtime, so the panic ends its main with 101.
struct PoisonCase {
  const char *how;
  const char *entry;
};
constexpr PoisonCase POISON_CASES[] = {{"gave_up", "call_once"},
                                       {"gave_up", "wait"},
                                       {"panicked", "call_once"},
                                       {"panicked", "wait"}};

TEST(Once, PoisonedOncePanicsInCallOnceAndWait) {
  const std::regex expected(
      velk_test::panic_report("Once instance has previously been poisoned",
                              "[^\n]*once_poisoned\\.cpp"));
  for (const PoisonCase &c : POISON_CASES) {
    SCOPED_TRACE(std::string(c.how) + " " + c.entry);
    velk_test::ChildResult r = velk_test::run_child_with_args(
        "std_sync_once_poisoned", {c.how, c.entry});
    EXPECT_EQ(r.exit_code(), 101) << r.describe() << r.stderr_text;
    EXPECT_TRUE(std::regex_search(r.stderr_text, expected)) << r.stderr_text;
    EXPECT_EQ(r.stdout_text, "poisoned\n");
  }
}

} // namespace
