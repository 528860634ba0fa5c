// Tests of the debug forms around starting threads: the main thread's
// handle, builders, join handles and scopes.
#include <string>

#include <gtest/gtest.h>

#include "alloc/src/fmt.h"
#include "alloc/src/string.h"
#include "std/src/thread/builder.h"
#include "std/src/thread/current.h"
#include "std/src/thread/main_thread.h"
#include "std/src/thread/scoped.h"

namespace {

namespace thread = velk::std::thread;
using velk::None;
using velk::Some;
using velk::String;
using velk::std::thread::Thread;
using velk::std::thread::ThreadId;

template <class T> std::string debug(const T &value) {
  String s = velk::format<"{:?}">(value);
  return std::string(s.as_str().as_ptr(), s.len());
}

template <class T> std::string pretty(const T &value) {
  String s = velk::format<"{:#?}">(value);
  return std::string(s.as_str().as_ptr(), s.len());
}

// Unit tests run without the runtime's start-up: a test that needs a main
// thread records one and puts back what it found.
class SpawnDebug : public testing::Test {
protected:
  void SetUp() override {
    saved = thread::main_thread::MAIN.load(velk::atomic::SeqCst);
  }
  void TearDown() override {
    thread::main_thread::MAIN.store(saved, velk::atomic::SeqCst);
  }
  std::uint64_t saved = 0;
};

TEST_F(SpawnDebug, MainThreadHandleShowsItsName) {
  constexpr std::uint64_t ID = 7002;
  thread::main_thread::MAIN.store(ID, velk::atomic::SeqCst);
  // No name of its own, and still "main", as name() reports it.
  EXPECT_EQ(debug(Thread::new_(ThreadId::from_u64_unchecked(ID), None)),
            "Thread { id: ThreadId(7002), name: Some(\"main\"), .. }");
}

TEST_F(SpawnDebug, BuilderAndJoinHandles) {
  EXPECT_EQ(debug(thread::Builder()),
            "Builder { name: None, stack_size: None, no_hooks: false }");
  thread::Builder b;
  b.name(String::from("w")).stack_size(65536).no_hooks();
  EXPECT_EQ(debug(b), "Builder { name: Some(\"w\"), stack_size: "
                      "Some(65536), no_hooks: true }");
  auto h = thread::spawn([] { return 1; });
  EXPECT_EQ(debug(h), "JoinHandle { .. }");
  EXPECT_TRUE(std::move(h).join().is_ok());
}

TEST_F(SpawnDebug, ScopeShowsItsCountersAndItsThread) {
  const std::string me = debug(thread::current::current());
  thread::scope([&](const thread::Scope &s) {
    EXPECT_EQ(debug(s), "Scope { num_running_threads: 0, a_thread_panicked: "
                        "false, main_thread: " +
                            me + ", .. }");
    auto h = s.spawn([] {});
    EXPECT_EQ(debug(h), "ScopedJoinHandle { .. }");
    EXPECT_TRUE(std::move(h).join().is_ok());
  });
}

} // namespace
