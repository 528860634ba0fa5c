// Tests of spawn hooks: their order, what they see, inheritance by
// grandchildren, threads without hooks, and the release of long lists.
#include "std/src/thread/spawnhook.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "std/src/thread/builder.h"
#include "std/src/thread/current.h"

namespace {

namespace thread = velk::std::thread;
using velk::Unit;
using velk::alloc::boxed::BoxAny;
using velk::std::thread::Builder;
using velk::std::thread::Thread;

// What the hooks of one test recorded, in order, from every thread.
struct Log {
  std::mutex lock;
  std::vector<std::string> lines;
  void add(std::string line) {
    std::lock_guard<std::mutex> g(lock);
    lines.push_back(std::move(line));
  }
};

// Runs `f` on a thread of its own without hooks, so that the hooks a test
// adds stay on that thread and its children.
template <class F> void isolated(F &&f) {
  auto h = Builder().no_hooks().spawn(static_cast<F &&>(f));
  ASSERT_TRUE(h.is_ok());
  velk::Result<Unit, BoxAny> r = std::move(h).take_value().join();
  ASSERT_TRUE(r.is_ok());
}

template <class F> void spawn_and_join(F &&f) {
  auto h = thread::spawn(static_cast<F &&>(f));
  EXPECT_TRUE(std::move(h).join().is_ok());
}

void add_logging_hook(Log &log, const char *name) {
  thread::add_spawn_hook([&log, name](const Thread &child) {
    log.add(std::string("parent ") + name);
    std::uint64_t id = child.id().as_u64();
    return [&log, name, id] {
      // The child runs it, already with the handle the parent saw.
      log.add(std::string("child ") + name +
              (thread::current::current().id().as_u64() == id ? " same id"
                                                              : " other id"));
    };
  });
}

TEST(SpawnHooks, NewestFirstAndInheritedByGrandchildren) {
  Log log;
  isolated([&log] {
    add_logging_hook(log, "A");
    add_logging_hook(log, "B");
    spawn_and_join([&log] {
      log.add("child body");
      spawn_and_join([&log] { log.add("grandchild body"); });
    });
  });
  const std::vector<std::string> expected = {
      "parent B",        "parent A",       "child B same id", "child A same id",
      "child body",      "parent B",       "parent A",        "child B same id",
      "child A same id", "grandchild body"};
  EXPECT_EQ(log.lines, expected);
}

TEST(SpawnHooks, AHookAddedInAChildStaysWithIt) {
  Log log;
  isolated([&log] {
    add_logging_hook(log, "A");
    spawn_and_join([&log] {
      add_logging_hook(log, "C");
      spawn_and_join([&log] { log.add("grandchild body"); });
    });
    // The parent's own list is as it was: only A.
    spawn_and_join([&log] { log.add("second child body"); });
  });
  const std::vector<std::string> expected = {
      "parent A",        "child A same id",  "parent C",        "parent A",
      "child C same id", "child A same id",  "grandchild body", "parent A",
      "child A same id", "second child body"};
  EXPECT_EQ(log.lines, expected);
}

TEST(SpawnHooks, NoHooksSkipsThemForTheThreadAndItsChildren) {
  Log log;
  isolated([&log] {
    add_logging_hook(log, "A");
    auto h = Builder().no_hooks().spawn([&log] {
      log.add("child body");
      spawn_and_join([&log] { log.add("grandchild body"); });
    });
    ASSERT_TRUE(h.is_ok());
    EXPECT_TRUE(std::move(h).take_value().join().is_ok());
  });
  const std::vector<std::string> expected = {"child body", "grandchild body"};
  EXPECT_EQ(log.lines, expected);
}

TEST(SpawnHooks, ALongListIsReleasedWithoutRecursion) {
  // Freed one node per frame, this list would need megabytes of stack; the
  // thread that drops it at its exit has the smallest stack there is.
  constexpr int HOOKS = 200000;
  auto h = Builder().no_hooks().stack_size(0).spawn([] {
    for (int i = 0; i < HOOKS; ++i)
      thread::add_spawn_hook([](const Thread &) { return [] {}; });
  });
  ASSERT_TRUE(h.is_ok());
  EXPECT_TRUE(std::move(h).take_value().join().is_ok());
}

TEST(SpawnHooks, ASharedTailOutlivesTheListThatReleasedIt) {
  int runs = 0;
  isolated([&runs] {
    thread::add_spawn_hook(
        [&runs](const Thread &) { return [&runs] { ++runs; }; });
    // The child takes a reference to the same nodes and outlives nothing
    // of the parent's; the parent's list must still work after the
    // child's copy was released at the child's exit.
    spawn_and_join([] {});
    spawn_and_join([] {});
  });
  EXPECT_EQ(runs, 2);
}

} // namespace
