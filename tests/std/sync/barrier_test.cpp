// Tests of the barrier: the leader of each generation, reuse, the trivial
// sizes, and the debug forms.
#include "std/src/sync/barrier.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/src/fmt/format_args.h"
#include "tests/std/sync/eventually.h"
#include "tests/std/sync/stress_scale.h"
#include "tests/support/fmt_render.h"
#include "gtest/gtest.h"

namespace {

using velk::std::sync::Barrier;
using velk::std::sync::BarrierWaitResult;

using velk_test::render;

// Counts the threads that get past wait() and the threads told that they lead, then compares the
// totals once the workers are joined. The static barrier has three parties: two spawned threads
// and the main thread complete one generation of it, and the debug test renders it without waiting
// on it. The other waiting tests build barriers of their own, so no arrival leaks from one test
// into another.
constinit Barrier STATIC_BARRIER{3};

TEST(Barrier, LastArrivalLeadsAndReleasesTheOthers) {
  std::atomic<int> returned{0};
  std::atomic<int> leaders{0};
  auto arrive = [&] {
    if (STATIC_BARRIER.wait().is_leader())
      leaders.fetch_add(1);
    // Counted only after wait() returns, so the total stays 0 while the two threads are blocked.
    returned.fetch_add(1);
  };
  std::thread first(arrive), second(arrive);
  // The main thread has to arrive last: if a spawned thread were still on its way, it would
  // complete the generation and lead instead.
  velk_test::settle();
  EXPECT_EQ(returned.load(), 0);
  // The third arrival completes the generation without blocking.
  BarrierWaitResult third = STATIC_BARRIER.wait();
  EXPECT_TRUE(third.is_leader());
  first.join();
  second.join();
  EXPECT_EQ(returned.load(), 2);
  EXPECT_EQ(leaders.load(), 0);
}

TEST(Barrier, ReusableWithOneLeaderPerGeneration) {
  constexpr int THREADS = 4;
  const int generations = velk_test::stress_iterations(2'000);
  Barrier barrier(THREADS);
  std::vector<std::atomic<int>> leaders(static_cast<size_t>(generations));
  std::vector<std::atomic<int>> arrived(static_cast<size_t>(generations));
  std::atomic<int> early_exits{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&] {
      for (int g = 0; g < generations; ++g) {
        // Arrival is counted before wait(), so a thread that gets out must read 4 here; reading 3
        // means it was let go early. Each generation has its own slot, so threads already in g + 1
        // cannot disturb the count for g.
        arrived[static_cast<size_t>(g)].fetch_add(1);
        bool leader = barrier.wait().is_leader();
        // Nobody leaves a generation before everyone has reached it.
        if (arrived[static_cast<size_t>(g)].load() != THREADS)
          early_exits.fetch_add(1);
        if (leader)
          leaders[static_cast<size_t>(g)].fetch_add(1);
      }
    });
  for (std::thread &t : threads)
    t.join();
  EXPECT_EQ(early_exits.load(), 0);
  int bad = 0;
  for (int g = 0; g < generations; ++g)
    if (leaders[static_cast<size_t>(g)].load() != 1)
      ++bad;
  EXPECT_EQ(bad, 0) << "generations without exactly one leader";
}

TEST(Barrier, ZeroOrOneThreadNeverBlocks) {
  for (size_t n : {size_t{0}, size_t{1}}) {
    SCOPED_TRACE(n);
    Barrier barrier(n);
    // Repeating the call shows that a size of 0 acts like 1: each arrival completes a generation
    // by itself and leads it.
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(barrier.wait().is_leader());
  }
}

TEST(Barrier, DebugForms) {
  EXPECT_EQ(render<"{:?}">(STATIC_BARRIER), "Barrier { .. }");
  EXPECT_EQ(render<"{:#?}">(STATIC_BARRIER), "Barrier { .. }");
  struct Case {
    bool leader;
    std::string compact;
    std::string pretty;
  };
  const Case cases[] = {
      {true, "BarrierWaitResult { is_leader: true }",
       "BarrierWaitResult {\n    is_leader: true,\n}"},
      {false, "BarrierWaitResult { is_leader: false }",
       "BarrierWaitResult {\n    is_leader: false,\n}"},
  };
  for (const Case &c : cases) {
    BarrierWaitResult r(c.leader);
    EXPECT_EQ(render<"{:?}">(r), c.compact);
    EXPECT_EQ(render<"{:#?}">(r), c.pretty);
  }
  // Options apply to the field value, as for any struct field.
  EXPECT_EQ(render<"{:>6?}">(BarrierWaitResult(true)),
            "BarrierWaitResult { is_leader:   true }");
}

} // namespace
