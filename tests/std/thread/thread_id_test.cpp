// Tests of thread ids: issue from the process-wide counter, uniqueness across
// threads, the per-thread id issued on first use, and exhaustion.
#include "std/src/thread/thread_id.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <limits>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/death_test.h"
#include "tests/support/panic_report.h"

#include "std/src/thread/current/id.h"

namespace {

using velk::std::thread::ThreadId;
namespace current_id = velk::std::thread::current::id;

constexpr std::uint64_t U64_MAX = std::numeric_limits<std::uint64_t>::max();

// Each row restarts the counter, so it runs in a forked child that the rest
// of the suite never sees.
struct IssueCase {
  std::uint64_t counter;
  std::uint64_t expected;
};
constexpr IssueCase ISSUE_CASES[] = {
    {0, 1},                 // the first id of a process
    {41, 42},               //
    {U64_MAX - 1, U64_MAX}, // the last id there is
};

TEST(ThreadId, IssuesOneMoreThanTheLastIssued) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const IssueCase &c : ISSUE_CASES) {
    SCOPED_TRACE(c.counter);
    EXPECT_EXIT(
        {
          velk::std::thread::detail::COUNTER.store(c.counter,
                                                   velk::atomic::SeqCst);
          ThreadId id = ThreadId::new_();
          bool counter_moved = velk::std::thread::detail::COUNTER.load(
                                   velk::atomic::SeqCst) == c.expected;
          _exit(id.as_u64() == c.expected && counter_moved ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
  }
}

TEST(ThreadId, ExhaustedCounterPanicsInsteadOfWrapping) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(velk_test::exit_on_panic([] {
                velk::std::thread::detail::COUNTER.store(U64_MAX,
                                                         velk::atomic::SeqCst);
                (void)ThreadId::new_();
              }),
              testing::ExitedWithCode(velk_test::PANIC_EXIT_CODE),
              "^" +
                  velk_test::panic_report(
                      "failed to generate unique thread ID: bitspace exhausted",
                      "[^\n]*thread_id\\.cpp") +
                  velk_test::stderr_end());
}

TEST(ThreadId, IdsGrowInIssueOrder) {
  ThreadId a = ThreadId::new_();
  ThreadId b = ThreadId::new_();
  EXPECT_LT(a, b);
  EXPECT_NE(a.as_u64(), 0u);
}

// Threads racing for fresh ids and for their own id never get the same
// number twice.
TEST(ThreadId, UniqueAcrossRacingThreads) {
  constexpr int THREADS = 8;
  constexpr int PER_THREAD = 2000;
  std::mutex m;
  std::vector<std::uint64_t> all;
  std::vector<std::uint64_t> own;
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&] {
      while (!go.load(std::memory_order_acquire)) {
      }
      std::vector<std::uint64_t> mine;
      ThreadId me = current_id::get_or_init();
      for (int i = 0; i < PER_THREAD; ++i)
        mine.push_back(ThreadId::new_().as_u64());
      EXPECT_EQ(current_id::get_or_init(), me);
      std::lock_guard<std::mutex> lock(m);
      all.insert(all.end(), mine.begin(), mine.end());
      all.push_back(me.as_u64());
      own.push_back(me.as_u64());
    });
  }
  go.store(true, std::memory_order_release);
  for (std::thread &th : threads)
    th.join();
  ASSERT_EQ(all.size(), static_cast<size_t>(THREADS * (PER_THREAD + 1)));
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  EXPECT_EQ(std::count(all.begin(), all.end(), 0u), 0);
  EXPECT_EQ(own.size(), static_cast<size_t>(THREADS));
}

TEST(CurrentId, IssuedOnFirstUseThenFixed) {
  std::thread([] {
    EXPECT_TRUE(current_id::get().is_none());
    ThreadId before = ThreadId::new_();
    ThreadId mine = current_id::get_or_init();
    EXPECT_GT(mine, before);
    ASSERT_TRUE(current_id::get().is_some());
    EXPECT_EQ(*current_id::get(), mine);
    EXPECT_EQ(current_id::get_or_init(), mine);
  }).join();
}

// An id given to a thread (as a handle created elsewhere does) is the one it
// reports from then on, and only that thread sees it.
TEST(CurrentId, SetIdIsSeenByThatThreadOnly) {
  ThreadId given = ThreadId::new_();
  std::thread([&] {
    current_id::set(given);
    EXPECT_EQ(current_id::get_or_init(), given);
    std::thread([&] {
      EXPECT_TRUE(current_id::get().is_none());
      EXPECT_NE(current_id::get_or_init(), given);
    }).join();
  }).join();
}

} // namespace
