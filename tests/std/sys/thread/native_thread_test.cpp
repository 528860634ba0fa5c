// Tests of the native thread: the stack-size rules, failures to start that
// leave nothing behind, joining, and the kernel name.
#include "std/src/sys/thread/posix/thread.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>
#include <vector>

#include <csignal>
#include <regex>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/panic_report.h"

#include "alloc/src/fmt.h"
#include "std/src/io/error.h"

namespace {

namespace native = velk::std::sys::thread::posix;
using native::Main;

// Swaps the platform operations for the length of a test.
class FakeOps {
public:
  // The exchange installs the new table and yields the old one in a single step. Only the pointer
  // is kept, so the table passed in must outlive this object; FAKE does, having static storage.
  explicit FakeOps(const native::detail::ThreadOps &ops)
      : saved(native::detail::OPS.exchange(&ops, velk::atomic::SeqCst)) {}
  ~FakeOps() { native::detail::OPS.store(saved, velk::atomic::SeqCst); }

private:
  // Whatever table was installed before, not necessarily the real one, so nested swaps unwind
  // correctly in reverse order.
  const native::detail::ThreadOps *saved;
};

// What the fake operations saw, and how they answer.
struct Script {
  std::vector<std::size_t> sizes; // every size offered
  bool refuse_unaligned = false;  // EINVAL for a size not a page multiple
  bool refuse_all = false;        // EINVAL for every size
  int create_error = 0;           // what pthread_create returns
};
// Global because the operations are plain function pointers, with no argument through which a test
// could hand them its own state.
Script script;

int fake_set_stack_size(void *attr, velk::usize size) {
  // Recorded before any refusal, so a refused size still counts as an offer.
  script.sizes.push_back(size);
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  if (script.refuse_all || (script.refuse_unaligned && size % page != 0))
    return EINVAL;
  // An accepted size reaches the real operation, so the thread truly gets that stack and can
  // measure it.
  return native::detail::PTHREAD_OPS.set_stack_size(attr, size);
}

int fake_create(velk::usize *id, const void *attr, void *(*start)(void *),
                void *data) {
  // The error is returned, as pthread_create does, and errno is left alone. The real create is
  // skipped, so no thread ever takes over data.
  if (script.create_error != 0)
    return script.create_error;
  return native::detail::PTHREAD_OPS.create(id, attr, start, data);
}

constexpr native::detail::ThreadOps FAKE = {&fake_set_stack_size, &fake_create};

// A callable that counts its runs and its destructions, to show that a
// thread that never started drops its main function exactly once.
struct Counted {
  std::atomic<int> *runs;
  std::atomic<int> *drops;
  Counted(std::atomic<int> *r, std::atomic<int> *d) : runs(r), drops(d) {}
  // The source gives up its drops pointer, so however often the callable is moved on its way into
  // the thread, only the last holder counts a destruction.
  Counted(Counted &&o) noexcept : runs(o.runs), drops(o.drops) {
    o.drops = nullptr;
  }
  ~Counted() {
    if (drops != nullptr)
      drops->fetch_add(1);
  }
  void operator()() && { runs->fetch_add(1); }
};

std::size_t stack_size_of_calling_thread() {
  pthread_attr_t attr;
  // Reads the attributes of the running thread, not the defaults. The call may allocate inside
  // attr, hence the destroy below.
  EXPECT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
  std::size_t size = 0;
  EXPECT_EQ(pthread_attr_getstacksize(&attr, &size), 0);
  pthread_attr_destroy(&attr);
  return size;
}

class NativeThread : public testing::Test {
protected:
  void SetUp() override { script = Script{}; }
};

TEST_F(NativeThread, RunsMainAndJoinWaitsForIt) {
  std::atomic<int> runs{0}, drops{0};
  auto t =
      native::Thread::new_(0, velk::None, Main::make(Counted(&runs, &drops)));
  ASSERT_TRUE(t.is_ok());
  std::move(t).take_value().join();
  EXPECT_EQ(runs.load(), 1);
  // Checked straight after join: the callable must be destroyed, not merely run, by the time join
  // returns.
  EXPECT_EQ(drops.load(), 1);
}

TEST_F(NativeThread, MinimumStackSizeIsTheCLibrarysOwn) {
  using MinstackFn = std::size_t (*)(const pthread_attr_t *);
  // Looked up at run time because this symbol is private to glibc; where it is missing, the
  // minimum falls back to PTHREAD_STACK_MIN.
  auto fn = reinterpret_cast<MinstackFn>(
      dlsym(RTLD_DEFAULT, "__pthread_get_minstack"));
  if (fn == nullptr) {
    EXPECT_EQ(native::detail::minstack_fn(), 0u);
    EXPECT_EQ(native::min_stack_size(), std::size_t{PTHREAD_STACK_MIN});
    return;
  }
  EXPECT_EQ(native::detail::minstack_fn(), reinterpret_cast<velk::usize>(fn));
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  EXPECT_EQ(native::min_stack_size(), fn(&attr));
  pthread_attr_destroy(&attr);
}

TEST_F(NativeThread, SmallStackSizesAreRaisedToTheMinimum) {
  // With no refusal set in the script, the fake only records and forwards.
  FakeOps fake(FAKE);
  const std::size_t min = native::min_stack_size();
  // Values on both sides of the limit: 0, 1 and min - 1 must be offered as min, while min and min
  // + 4096 must go through unchanged.
  const std::size_t requests[] = {0, 1, min - 1, min, min + 4096};
  for (std::size_t request : requests) {
    SCOPED_TRACE(request);
    script.sizes.clear();
    std::size_t seen = 0;
    // seen is a plain variable written by the new thread; the join below orders that write before
    // the read.
    auto t = native::Thread::new_(request, velk::None, Main::make([&seen] {
                                    seen = stack_size_of_calling_thread();
                                  }));
    ASSERT_TRUE(t.is_ok());
    std::move(t).take_value().join();
    ASSERT_EQ(script.sizes.size(), 1u);
    EXPECT_EQ(script.sizes[0], request > min ? request : min);
    EXPECT_GE(seen, script.sizes[0]);
  }
}

TEST_F(NativeThread, RefusedSizeIsRoundedToPagesAndOfferedAgain) {
  FakeOps fake(FAKE);
  script.refuse_unaligned = true;
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t request = 4 * 1024 * 1024 + 123;
  std::size_t seen = 0;
  auto t = native::Thread::new_(request, velk::None, Main::make([&seen] {
                                  seen = stack_size_of_calling_thread();
                                }));
  ASSERT_TRUE(t.is_ok());
  std::move(t).take_value().join();
  ASSERT_EQ(script.sizes.size(), 2u);
  EXPECT_EQ(script.sizes[0], request);
  // With 4096-byte pages, 4194427 / 4096 is 1024, so the second offer is 1025 * 4096 = 4198400.
  // The formula suits only a request that is not already a page multiple.
  EXPECT_EQ(script.sizes[1], (request / page + 1) * page);
  EXPECT_GE(seen, script.sizes[1]);
}

TEST_F(NativeThread, SizeRefusedTwiceIsAnInvalidStackSize) {
  struct Case {
    const char *what;
    bool refuse_all;
    std::size_t request;
    // How many times a size must be offered before the start gives up.
    std::size_t offers;
  };
  const Case cases[] = {
      {"refused rounded too", true, 4 * 1024 * 1024 + 1, 2},
      // Rounding the largest size up would wrap around: no second offer.
      {"no page multiple above it", false, SIZE_MAX, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FakeOps fake(FAKE);
    // SetUp runs once per test, not per case, so the recorded sizes are cleared here.
    script = Script{};
    script.refuse_all = c.refuse_all;
    // This alone refuses SIZE_MAX, which is one short of a multiple of the page size. A wrapped
    // second offer of 0 would pass the fake's check and show up as an extra entry in sizes.
    script.refuse_unaligned = true;
    std::atomic<int> runs{0}, drops{0};
    auto t = native::Thread::new_(c.request, velk::None,
                                  Main::make(Counted(&runs, &drops)));
    ASSERT_TRUE(t.is_err());
    EXPECT_EQ(t.error_ref().kind(), velk::std::io::ErrorKind::InvalidInput);
    EXPECT_EQ(velk::format<"{}">(t.error_ref()).as_str(),
              velk::Str("invalid stack size"));
    EXPECT_EQ(script.sizes.size(), c.offers);
    EXPECT_EQ(runs.load(), 0);
    // The result is still alive here, so the main function was dropped on the failure path and is
    // not held by the error.
    EXPECT_EQ(drops.load(), 1);
  }
}

TEST_F(NativeThread, FailedStartReturnsTheOsErrorAndDropsMain) {
  FakeOps fake(FAKE);
  script.create_error = EAGAIN;
  std::atomic<int> runs{0}, drops{0};
  auto t = native::Thread::new_(0, velk::Some(velk::CStr::from_literal("n")),
                                Main::make(Counted(&runs, &drops)));
  ASSERT_TRUE(t.is_err());
  // The fake never sets errno, so the code can only have come from the return value of create.
  EXPECT_EQ(t.error_ref().raw_os_error(),
            velk::Option<int>(velk::Some(EAGAIN)));
  EXPECT_EQ(runs.load(), 0);
  EXPECT_EQ(drops.load(), 1);
}

TEST_F(NativeThread, DroppedHandleDetaches) {
  std::atomic<bool> done{false};
  pthread_t id;
  {
    auto t = native::Thread::new_(0, velk::None, Main::make([&done] {
                                    // Keeps the thread running until the check below is done; the
                                    // id of a detached thread that has ended may no longer be
                                    // used.
                                    while (!done.load())
                                      sched_yield();
                                  }));
    ASSERT_TRUE(t.is_ok());
    // Copied out before the handle is dropped at the closing brace, without a join.
    id = static_cast<pthread_t>(t.value_ref().id());
  }
  // A detached thread can no longer be joined: the C library says so.
  EXPECT_EQ(pthread_join(id, nullptr), EINVAL);
  done.store(true);
}

// Run in a child process because the abort would take the test program down with it. The exact
// match on standard output also shows that the line after join was never reached.
TEST(NativeThreadDeathTest, APanicEscapingMainEndsTheProcess) {
  velk_test::ChildResult r =
      velk_test::run_child("std_sys_thread_unwinding_main");
  EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
  EXPECT_EQ(r.stdout_text, "main running\n");
  // The main function's own report, then the start routine's refusal.
  EXPECT_TRUE(std::regex_match(
      r.stderr_text,
      std::regex(velk_test::report_head() + "escaping\n(" +
                 velk_test::regex_literal(velk_test::BACKTRACE_NOTE) + ")?" +
                 velk_test::report_head() +
                 "panic in a function that cannot unwind\n"
                 "thread caused non-unwinding panic\\. aborting\\.\n")))
      << r.stderr_text;
}

} // namespace
