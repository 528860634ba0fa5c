// Tests of thread-exit destructors, through the C library's registration and
// through the library's own list: reverse order, destructors registered
// while destructors run, the list emptied and freed, and its fatal paths.
#include "std/src/sys/thread_local/destructors/linux_like.h"
#include "std/src/sys/thread_local/destructors/list.h"

#include <csignal>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/death_test.h"

#include "tests/support/child_process.h"
#include "tests/support/panic_report.h"

namespace {

namespace linux_like = velk::std::sys::thread_local_::destructors::linux_like;
namespace list = velk::std::sys::thread_local_::destructors::list;
using Register = void (*)(void *, void (*)(void *));

// What the destructors of a test thread did, in order.
std::mutex log_mutex;
std::vector<std::string> events;

void log_event(const std::string &e) {
  std::lock_guard<std::mutex> lock(log_mutex);
  events.push_back(e);
}

struct Named {
  const char *name;
  Register again; // registers `late` when it runs, unless null
  Named *late;
};

void run_named(void *p) {
  auto *n = static_cast<Named *>(p);
  log_event(n->name);
  if (n->again != nullptr)
    n->again(n->late, &run_named);
}

struct Registration {
  const char *name;
  Register reg;
};

void PrintTo(const Registration &r, std::ostream *os) { *os << r.name; }

class ThreadExitDestructors : public testing::TestWithParam<Registration> {
protected:
  void SetUp() override { events.clear(); }
};

TEST(CxaThreadAtexitImpl, IsFoundInThisCLibrary) {
  // glibc has offered it since 2.18. Without it both rows below would test
  // the list; the list row registers with the list directly.
  EXPECT_TRUE(linux_like::has_cxa_thread_atexit_impl());
}

TEST_P(ThreadExitDestructors, RunInReverseOrderOfRegistration) {
  Register reg = GetParam().reg;
  Named a{"A", nullptr, nullptr}, b{"B", nullptr, nullptr},
      c{"C", nullptr, nullptr};
  std::thread([&] {
    reg(&a, &run_named);
    reg(&b, &run_named);
    reg(&c, &run_named);
    log_event("thread body done");
  }).join();
  EXPECT_EQ(events,
            (std::vector<std::string>{"thread body done", "C", "B", "A"}));
}

// A destructor that registers another one during the teardown sees it run
// before the thread has finished (join returns only after it).
TEST_P(ThreadExitDestructors, DestructorRegisteredDuringTeardownAlsoRuns) {
  Register reg = GetParam().reg;
  Named late{"late", nullptr, nullptr};
  Named a{"A", nullptr, nullptr};
  Named b{"B", reg, &late};
  std::thread([&] {
    reg(&a, &run_named);
    reg(&b, &run_named);
  }).join();
  EXPECT_EQ(events, (std::vector<std::string>{"B", "late", "A"}));
}

TEST_P(ThreadExitDestructors, EachThreadRunsOnlyItsOwn) {
  Register reg = GetParam().reg;
  Named x{"X", nullptr, nullptr}, y{"Y", nullptr, nullptr};
  std::thread first([&] { reg(&x, &run_named); });
  first.join();
  std::thread([&] { reg(&y, &run_named); }).join();
  std::thread([] {}).join();
  EXPECT_EQ(events, (std::vector<std::string>{"X", "Y"}));
}

INSTANTIATE_TEST_SUITE_P(Registrations, ThreadExitDestructors,
                         testing::Values(Registration{"cxa_thread_atexit_impl",
                                                      &linux_like::register_},
                                         Registration{"fallback_list",
                                                      &list::register_}),
                         [](const testing::TestParamInfo<Registration> &info) {
                           return std::string(info.param.name);
                         });

// The main thread's destructors run when the process exits through the C
// library's exit, which only the C library's registration arranges.
TEST(CxaThreadAtexitImpl, MainThreadDestructorsRunAtProcessExit) {
  velk_test::ChildResult r =
      velk_test::run_child("std_thread_local_main_thread_destructors");
  ASSERT_TRUE(r.exited()) << r.describe();
  EXPECT_EQ(r.exit_code(), 0);
  EXPECT_EQ(r.stdout_text, "main returns\nC\nB\nlate\nA\n");
  EXPECT_EQ(r.stderr_text, "");
}

// A process whose C library lacks the registration: the library notices at
// load time and every thread's destructors run from the list, in reverse
// order, late registrations included, before the thread is joined.
TEST(FallbackList, ServesAProcessWithoutCxaThreadAtexitImpl) {
  velk_test::ChildResult r =
      velk_test::run_child("std_thread_local_without_cxa_thread_atexit_impl");
  ASSERT_TRUE(r.exited()) << r.describe();
  EXPECT_EQ(r.exit_code(), 0);
  const std::string one_thread =
      "thread body done\nearly key\nC\nB\nlate\nA\njoined\n";
  EXPECT_EQ(r.stdout_text, one_thread + one_thread);
  EXPECT_EQ(r.stderr_text, "");
}

void noop(void *) {}

TEST(FallbackList, IsEmptiedAndFreedWhenItRuns) {
  std::thread([] {
    int dummy = 0;
    for (int i = 0; i < 9; ++i)
      list::register_(&dummy, &noop);
    EXPECT_EQ(list::pending(), 9u);
    list::run();
    EXPECT_EQ(list::pending(), 0u);
    // Usable again afterwards, and run again at the thread's exit.
    list::register_(&dummy, &noop);
    EXPECT_EQ(list::pending(), 1u);
  }).join();
}

TEST(FallbackList, RegistrationWhileTheListIsInUseIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        list::detail::set_borrowed_for_tests(true);
        list::register_(nullptr, &noop);
      },
      testing::KilledBySignal(SIGABRT),
      "^fatal runtime error: the global allocator may not use TLS with "
      "destructors, aborting\n" +
          velk_test::stderr_end());
}

TEST(FallbackList, RunningAListInUsePanics) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(velk_test::exit_on_panic([] {
                list::detail::set_borrowed_for_tests(true);
                list::run();
              }),
              testing::ExitedWithCode(velk_test::PANIC_EXIT_CODE),
              "^" +
                  velk_test::panic_report("RefCell already borrowed",
                                          "[^\n]*list\\.cpp") +
                  velk_test::stderr_end());
}

} // namespace
