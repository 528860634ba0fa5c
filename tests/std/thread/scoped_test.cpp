// Tests of scoped threads: every thread finishes before the scope returns,
// also when the scope's body panics; panics of its threads; the counter's
// limit.
#include "std/src/thread/scoped.h"

#include <atomic>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/catch_panic.h"

#include "core/src/cxx/limits.h"
#include "std/src/thread/current.h"
#include "std/src/thread/functions.h"

namespace {

namespace thread = velk::std::thread;
using velk::core::time::Duration;
using velk::std::thread::Scope;

constexpr int THREADS = 6;

// Each thread sleeps, so that a scope that did not wait would return while
// they are still running, and then marks its slot.
void start_sleepers(const Scope &s, std::atomic<int> (&done)[THREADS]) {
  for (int i = 0; i < THREADS; ++i)
    s.spawn([&done, i] {
      thread::sleep(Duration::from_millis(10 + 5 * i));
      done[i].store(1);
    });
}

int count_done(const std::atomic<int> (&done)[THREADS]) {
  int n = 0;
  for (const std::atomic<int> &d : done)
    n += d.load();
  return n;
}

TEST(Scope, ReturnsAfterEveryThreadFinished) {
  std::atomic<int> done[THREADS] = {};
  int borrowed = 0;
  const int result = thread::scope([&](const Scope &s) {
    start_sleepers(s, done);
    // Threads may borrow from the enclosing stack frame.
    s.spawn([&borrowed] { borrowed = 7; });
    return 5;
  });
  EXPECT_EQ(result, 5);
  EXPECT_EQ(count_done(done), THREADS);
  EXPECT_EQ(borrowed, 7);
}

TEST(Scope, JoinGivesTheValue) {
  thread::scope([](const Scope &s) {
    auto h = s.spawn([] { return std::string("scoped"); });
    auto r = std::move(h).join();
    ASSERT_TRUE(r.is_ok());
    EXPECT_EQ(r.value_ref(), "scoped");
  });
}

TEST(Scope, BodyPanicWaitsForThreadsAndGoesOn) {
  std::atomic<int> done[THREADS] = {};
  int seen_when_caught = -1;
  std::optional<std::string> message = velk_test::panic_message([&] {
    struct Observe {
      std::atomic<int> (&d)[THREADS];
      int &seen;
      // Runs while the scope's panic passes: by then the scope has waited.
      ~Observe() { seen = count_done(d); }
    } observe{done, seen_when_caught};
    thread::scope([&](const Scope &s) {
      start_sleepers(s, done);
      velk::core::panicking::panic("body gave up");
    });
  });
  EXPECT_EQ(message, "body gave up");
  EXPECT_EQ(seen_when_caught, THREADS);
}

TEST(Scope, AThreadsPanicMakesTheScopePanicAfterAllFinished) {
  std::atomic<int> done[THREADS] = {};
  unsigned scope_line = 0;
  std::optional<velk_test::CaughtPanic> caught = velk_test::catch_panic([&] {
    // clang-format off
    scope_line = __LINE__; thread::scope([&](const Scope &s) {
      start_sleepers(s, done);
      s.spawn([] { velk::core::panicking::panic("one thread gave up"); });
    });
    // clang-format on
  });
  ASSERT_TRUE(caught.has_value());
  EXPECT_EQ(caught->message, "a scoped thread panicked");
  // Reported where the scope was opened, not inside the library.
  EXPECT_EQ(caught->line, scope_line);
  EXPECT_NE(caught->file.find("scoped_test.cpp"), std::string::npos);
  EXPECT_EQ(count_done(done), THREADS);
}

TEST(Scope, BuilderSettingsApplyInAScope) {
  thread::scope([](const Scope &s) {
    auto h = s.spawn_with(
        thread::Builder().name(velk::String::from("in-scope")), [] {
          velk::Option<velk::Str> n = thread::current::current().name();
          return std::string(n.unwrap().as_ptr(), n.unwrap().len());
        });
    ASSERT_TRUE(h.is_ok());
    auto r = std::move(h).take_value().join();
    ASSERT_TRUE(r.is_ok());
    EXPECT_EQ(r.value_ref(), "in-scope");
  });
}

TEST(ScopeData, CountPastTheSignBitPanicsAndIsUndone) {
  velk::std::thread::scoped::ScopeData data(thread::current::current());
  constexpr velk::usize LIMIT = static_cast<velk::usize>(1) << 63;
  data.num_running_threads.store(LIMIT, velk::atomic::SeqCst);
  EXPECT_EQ(
      velk_test::panic_message([&] { data.increment_num_running_threads(); }),
      "too many running threads in thread scope");
  EXPECT_EQ(data.num_running_threads.load(velk::atomic::SeqCst), LIMIT);
  // Below the limit the count moves, and a decrement records a panic.
  data.num_running_threads.store(0, velk::atomic::SeqCst);
  data.increment_num_running_threads();
  EXPECT_EQ(data.num_running_threads.load(velk::atomic::SeqCst), 1u);
  data.decrement_num_running_threads(true);
  EXPECT_EQ(data.num_running_threads.load(velk::atomic::SeqCst), 0u);
  EXPECT_TRUE(data.a_thread_panicked.load(velk::atomic::SeqCst));
}

} // namespace
