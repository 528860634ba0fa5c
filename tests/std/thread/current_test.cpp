// Tests of the per-thread handle registry: the handle made on first use,
// installing one before that, the release at thread exit, the kernel thread
// id, and the two states in which a handle cannot be had.
#include "std/src/thread/current.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <future>
#include <regex>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/panic_report.h"

#include "std/src/sys/thread/posix/current_os_id.h"
#include "std/src/thread/current/id.h"
#include "std/src/thread/thread.h"

namespace {

using velk::None;
using velk::Some;
using velk::String;
using velk::std::thread::Thread;
using velk::std::thread::ThreadId;
namespace current = velk::std::thread::current;
namespace current_id = velk::std::thread::current::id;

// Runs `body` on a thread of its own, so that it starts with no handle and
// no id, and waits for it.
void on_fresh_thread(const std::function<void()> &body) {
  std::thread t(body);
  t.join();
}

TEST(Current, SameRecordOnEveryCallOfOneThread) {
  on_fresh_thread([] {
    ASSERT_TRUE(current_id::get().is_none());
    Thread a = current::current();
    Thread b = current::current();
    EXPECT_EQ(a.as_ptr(), b.as_ptr());
    // The thread was given its id by the first call.
    EXPECT_EQ(a.id(), current_id::get_or_init());
    EXPECT_TRUE(a.name().is_none());
    // a, b and the registry's own reference.
    EXPECT_EQ(a.strong_count(), 3u);
  });
}

TEST(Current, DistinctRecordsOnTwoThreads) {
  std::promise<Thread> first, second;
  std::future<Thread> got_first = first.get_future();
  std::future<Thread> got_second = second.get_future();
  // The handles leave their threads before either exits, so neither
  // record's memory can be reused for the other.
  std::promise<void> exit;
  std::shared_future<void> may_exit = exit.get_future().share();
  std::thread t1([&] {
    first.set_value(current::current());
    may_exit.wait();
  });
  std::thread t2([&] {
    second.set_value(current::current());
    may_exit.wait();
  });
  Thread a = got_first.get();
  Thread b = got_second.get();
  EXPECT_NE(a.as_ptr(), b.as_ptr());
  EXPECT_NE(a.id(), b.id());
  exit.set_value();
  t1.join();
  t2.join();
}

// A thread that needed its id earlier (a reentrant lock asks for it) keeps
// that id when its handle is made.
TEST(Current, HandleTakesTheIdTheThreadAlreadyHad) {
  on_fresh_thread([] {
    ThreadId earlier = current_id::get_or_init();
    EXPECT_EQ(current::current().id(), earlier);
    EXPECT_EQ(current::current_or_unnamed().id(), earlier);
  });
}

TEST(Current, CurrentOrUnnamedInstallsAndReturnsTheHandle) {
  on_fresh_thread([] {
    Thread a = current::current_or_unnamed();
    Thread b = current::current();
    EXPECT_EQ(a.as_ptr(), b.as_ptr());
    EXPECT_EQ(a.strong_count(), 3u);
  });
}

enum class Before {
  Nothing,         // no id, no handle
  SameId,          // the thread's id is the handle's
  OtherId,         // the thread has an id, not the handle's
  HandleMade,      // current() made a handle
  HandleInstalled, // an earlier set_current succeeded
};
struct SetCase {
  const char *what;
  Before before;
  bool accepted;
};
constexpr SetCase SET_CASES[] = {
    {"fresh thread", Before::Nothing, true},
    {"thread with the handle's id", Before::SameId, true},
    {"thread with another id", Before::OtherId, false},
    {"after current()", Before::HandleMade, false},
    {"after set_current", Before::HandleInstalled, false},
};

void check_set_current(const SetCase &c) {
  ThreadId handle_id = ThreadId::new_();
  switch (c.before) {
  case Before::Nothing:
    break;
  case Before::SameId:
    current_id::set(handle_id);
    break;
  case Before::OtherId:
    (void)current_id::get_or_init();
    break;
  case Before::HandleMade:
    (void)current::current();
    break;
  case Before::HandleInstalled:
    ASSERT_TRUE(
        current::set_current(Thread::new_(ThreadId::new_(), None)).is_ok());
    break;
  }
  Thread offered = Thread::new_(handle_id, Some(String::from("installed")));
  const velk::std::thread::Inner *record = offered.as_ptr();
  velk::Result<velk::Unit, Thread> r =
      current::set_current(static_cast<Thread &&>(offered));
  ASSERT_EQ(r.is_ok(), c.accepted);
  if (!c.accepted) {
    // The very handle comes back, still its only owner.
    Thread back = std::move(r).take_error();
    EXPECT_EQ(back.as_ptr(), record);
    EXPECT_EQ(back.strong_count(), 1u);
    EXPECT_NE(current::current().as_ptr(), record);
    return;
  }
  Thread now = current::current();
  EXPECT_EQ(now.as_ptr(), record);
  EXPECT_EQ(now.strong_count(), 2u);
  EXPECT_EQ(current_id::get_or_init(), handle_id);
  velk::Option<velk::Str> name = now.name();
  ASSERT_TRUE(name.is_some());
  EXPECT_EQ(std::string(name->as_ptr(), name->len()), "installed");
}

TEST(SetCurrent, OnlyBeforeAnyHandleAndForTheThreadsId) {
  for (const SetCase &c : SET_CASES) {
    SCOPED_TRACE(c.what);
    on_fresh_thread([&c] { check_set_current(c); });
  }
}

// The registry's reference goes with the thread: a clone kept elsewhere is
// the last owner once the thread has exited.
struct ExitCase {
  const char *what;
  bool installed; // set_current rather than current()
};
constexpr ExitCase EXIT_CASES[] = {
    {"handle made on first use", false},
    {"handle installed", true},
};

TEST(Current, ThreadExitReleasesTheRegistrysReference) {
  for (const ExitCase &c : EXIT_CASES) {
    SCOPED_TRACE(c.what);
    std::promise<Thread> handle;
    std::future<Thread> got = handle.get_future();
    std::promise<void> exit;
    std::thread t([&] {
      if (c.installed) {
        Thread mine = Thread::new_(ThreadId::new_(), Some(String::from("x")));
        Thread keep = mine.clone();
        if (current::set_current(static_cast<Thread &&>(mine)).is_err())
          std::abort();
        handle.set_value(static_cast<Thread &&>(keep));
      } else {
        handle.set_value(current::current());
      }
      exit.get_future().wait();
    });
    Thread kept = got.get();
    EXPECT_EQ(kept.strong_count(), 2u); // ours and the registry's
    exit.set_value();
    t.join();
    EXPECT_EQ(kept.strong_count(), 1u);
  }
}

TEST(CurrentOsId, IsTheKernelThreadId) {
  // gtest runs tests on the process's first thread, whose id is the pid.
  EXPECT_EQ(current::current_os_id(), static_cast<std::uint64_t>(getpid()));
  std::promise<void> exit;
  std::shared_future<void> may_exit = exit.get_future().share();
  std::promise<std::uint64_t> seen1, seen2;
  auto report = [&](std::promise<std::uint64_t> &seen) {
    std::uint64_t mine = current::current_os_id();
    EXPECT_EQ(mine, static_cast<std::uint64_t>(syscall(SYS_gettid)));
    seen.set_value(mine);
    may_exit.wait();
  };
  std::thread t1(report, std::ref(seen1));
  std::thread t2(report, std::ref(seen2));
  std::uint64_t a = seen1.get_future().get();
  std::uint64_t b = seen2.get_future().get();
  EXPECT_NE(a, b);
  EXPECT_NE(a, static_cast<std::uint64_t>(getpid()));
  exit.set_value();
  t1.join();
  t2.join();
}

TEST(CurrentOsId, RawSystemCallWhenTheCLibraryHasNoGettid) {
  namespace os = velk::std::sys::thread::posix::detail;
  // This C library has gettid; both routes must give the same id, on the
  // first thread and on another.
  ASSERT_NE(os::libc_gettid(), nullptr);
  auto both = [] {
    return std::make_pair(os::current_os_id_via(nullptr),
                          os::current_os_id_via(os::libc_gettid()));
  };
  auto here = both();
  EXPECT_EQ(here.first, static_cast<std::uint64_t>(getpid()));
  EXPECT_EQ(here.second, here.first);
  std::pair<std::uint64_t, std::uint64_t> there;
  std::thread([&] { there = both(); }).join();
  EXPECT_EQ(there.first, there.second);
  EXPECT_NE(there.first, here.first);
}

// After the thread's local data is gone, a key destructor that runs after
// the library's asks for the handle.
TEST(CurrentDeathTest, CurrentAfterLocalDataDestroyedPanics) {
  velk_test::ChildResult r = velk_test::run_child_with_args(
      "std_thread_current_after_exit", {"current"});
  EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
  EXPECT_EQ(r.stdout_text, "thread started\n");
  EXPECT_TRUE(std::regex_search(
      r.stderr_text,
      std::regex("^" +
                 velk_test::panic_report(
                     "use of std::thread::current() is not possible "
                     "after the thread's local data has been destroyed") +
                 "$")))
      << r.stderr_text;
}

TEST(Current, CurrentOrUnnamedAfterLocalDataDestroyedMakesAFreshHandle) {
  velk_test::ChildResult r = velk_test::run_child_with_args(
      "std_thread_current_after_exit", {"unnamed"});
  ASSERT_TRUE(r.exited()) << r.describe() << r.stderr_text;
  EXPECT_EQ(r.exit_code(), 0) << r.stderr_text;
  EXPECT_EQ(r.stdout_text, "thread started\n"
                           "same id: yes\n"
                           "name: none\n"
                           "owners: 1 1\n");
  EXPECT_EQ(r.stderr_text, "");
}

TEST(CurrentDeathTest, CurrentWhileTheHandleIsAllocatedIsFatal) {
  velk_test::ChildResult r =
      velk_test::run_child("std_thread_current_while_allocating");
  EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
  EXPECT_EQ(r.stdout_text, "asking\n");
  EXPECT_EQ(r.stderr_text,
            "fatal runtime error: \n"
            "Attempted to access thread-local data while allocating said "
            "data.\n"
            "Do not access functions that allocate in the global allocator!\n"
            "This is a bug in the global allocator.\n"
            ", aborting\n");
}

} // namespace
