// Tests of the bounded spin that the locks run before they sleep: where it
// stops, and that it stays bounded.
#include "core/src/sync/atomic.h"
#include "std/src/sys/sync/spin/spin.h"

#include <atomic>
#include <cstdint>
#include <thread>

#include "gtest/gtest.h"

namespace {

namespace spin = velk::std::sys::sync::spin;

constexpr uint32_t WAITED_OUT = 1;

// Reload classifiers that take timing out of the deterministic cases.
bool never_remote(uint64_t) { return false; }
bool always_remote(uint64_t) { return true; }

// Counts the loads the spin makes and, at a chosen load, stores a new value
// into the word as another thread would.
struct Probe {
  velk::Atomic<uint32_t> *word;
  int change_at_load;
  uint32_t new_value;
  int *loads;
  bool operator()(uint32_t value) const {
    if (++*loads == change_at_load)
      word->store(new_value, velk::atomic::Relaxed);
    return value == WAITED_OUT;
  }
};

TEST(Spin, StopsAsSoonAsTheWordLeavesTheState) {
  struct Case {
    uint32_t initial;
    int change_at_load; // 0: never
    uint32_t new_value;
    uint32_t expected_result;
    int expected_loads;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 1},          // not in the state at all: one load
      {2, 0, 0, 2, 1},          // another value to stop on
      {WAITED_OUT, 1, 0, 0, 2}, // freed right after the first load
      {WAITED_OUT, 5, 2, 2, 6},
      {WAITED_OUT, 50, 0, 0, 51},
      // Rewritten with the same value: nothing to stop on.
      {WAITED_OUT, 3, WAITED_OUT, WAITED_OUT, int(spin::SPIN_LIMIT) + 1},
  };
  for (const Case &c : cases) {
    velk::Atomic<uint32_t> word{c.initial};
    int loads = 0;
    uint32_t result = spin::detail::spin_while(
        word, Probe{&word, c.change_at_load, c.new_value, &loads},
        never_remote);
    EXPECT_EQ(result, c.expected_result) << "change at " << c.change_at_load;
    EXPECT_EQ(loads, c.expected_loads) << "change at " << c.change_at_load;
  }
}

TEST(Spin, GivesUpAfterTheRoundLimit) {
  velk::Atomic<uint32_t> word{WAITED_OUT};
  int loads = 0;
  uint32_t result =
      spin::detail::spin_while(word, Probe{&word, 0, 0, &loads}, never_remote);
  EXPECT_EQ(result, WAITED_OUT);
  // One load before the first hint and one after each of them.
  EXPECT_EQ(loads, int(spin::SPIN_LIMIT) + 1);
}

TEST(Spin, ARemoteReloadEndsOnlyTheOpeningRounds) {
  // Remote from the start: the first load does not count, the second ends
  // the spin.
  velk::Atomic<uint32_t> word{WAITED_OUT};
  int loads = 0;
  uint32_t result =
      spin::detail::spin_while(word, Probe{&word, 0, 0, &loads}, always_remote);
  EXPECT_EQ(result, WAITED_OUT);
  EXPECT_EQ(loads, 2);

  // Remote reloads from a given round on: they end the spin inside the
  // opening rounds and are ignored after them.
  for (int first_remote = 1; first_remote <= int(spin::SPIN_LIMIT);
       ++first_remote) {
    int round = -1;
    loads = 0;
    auto remote_from = [&](uint64_t) { return round >= first_remote; };
    auto counting = [&](uint32_t value) {
      ++round;
      ++loads;
      return value == WAITED_OUT;
    };
    (void)spin::detail::spin_while(word, counting, remote_from);
    int expected = first_remote <= int(spin::EARLY_ROUNDS)
                       ? first_remote + 1
                       : int(spin::SPIN_LIMIT) + 1;
    EXPECT_EQ(loads, expected) << "remote from round " << first_remote;
  }
}

TEST(Spin, ReportsWhetherItSawTheWordChangeHandsUnseen) {
  struct Case {
    bool trust_first_reload;
    bool remote;
    int change_at_load; // 0: never
    int expected_loads;
    bool expected_changed_hands;
  };
  const Case cases[] = {
      // A first load that fetches the line ends the spin only when trusted.
      {true, true, 0, 1, true},
      {false, true, 0, 2, true},
      // Cache hits throughout: the full count, or the word leaving the state.
      {true, false, 0, int(spin::SPIN_LIMIT) + 1, false},
      {true, false, 3, 4, false},
      // Leaving the state wins over a remote load.
      {false, true, 1, 2, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "trust " << c.trust_first_reload << " remote " << c.remote
                 << " change at " << c.change_at_load);
    velk::Atomic<uint32_t> word{WAITED_OUT};
    int loads = 0;
    Probe probe{&word, c.change_at_load, 0, &loads};
    spin::SpinEnd<uint32_t> end =
        c.remote ? spin::detail::spin_while_watching(
                       word, probe, c.trust_first_reload, always_remote)
                 : spin::detail::spin_while_watching(
                       word, probe, c.trust_first_reload, never_remote);
    EXPECT_EQ(loads, c.expected_loads);
    EXPECT_EQ(end.changed_hands, c.expected_changed_hands);
    EXPECT_EQ(end.value, c.expected_changed_hands || c.change_at_load == 0
                             ? WAITED_OUT
                             : 0u);
  }
}

TEST(Spin, WorksOnOtherWordTypes) {
  velk::Atomic<int32_t> word{-1};
  auto negative = [](int32_t value) { return value < 0; };
  int32_t result = spin::detail::spin_while(word, negative, never_remote);
  EXPECT_EQ(result, -1);
  word.store(7, velk::atomic::SeqCst);
  result = spin::spin_while(word, negative);
  EXPECT_EQ(result, 7);
}

#if defined(__x86_64__) && !VELK_TEST_UNDER_EMULATOR
// A word that another core keeps rewriting (a lock cycling between other
// threads) ends the spin within its first rounds. The writer may be
// descheduled at any moment on a busy machine, so the spin gets many tries;
// emulation gives no meaningful reload timing.
TEST(Spin, GivesUpEarlyOnAWordOtherCoresKeepRewriting) {
  velk::Atomic<uint32_t> word{WAITED_OUT};
  std::atomic<bool> stop{false};
  std::atomic<bool> started{false};
  std::thread writer([&] {
    started.store(true);
    while (!stop.load(std::memory_order_relaxed))
      word.store(WAITED_OUT, velk::atomic::Relaxed);
  });
  while (!started.load())
    std::this_thread::yield();
  constexpr int TRIES = 10000;
  int shortest = int(spin::SPIN_LIMIT) + 1;
  for (int i = 0; i < TRIES && shortest > int(spin::EARLY_ROUNDS) + 1; ++i) {
    int loads = 0;
    (void)spin::spin_while(word, Probe{&word, 0, 0, &loads});
    if (loads < shortest)
      shortest = loads;
  }
  stop.store(true);
  writer.join();
  EXPECT_LE(shortest, int(spin::EARLY_ROUNDS) + 1);
  EXPECT_GE(shortest, 2);
}
#endif

} // namespace
