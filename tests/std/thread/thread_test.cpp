// Tests of thread handles: names and their NUL-terminated forms, the shared
// record, raw round trips, and parking through a handle.
#include "std/src/thread/thread.h"

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/std/sync/eventually.h"
#include "tests/support/child_process.h"
#include "tests/support/panic_report.h"

#include "core/src/time.h"
#include "std/src/thread/current.h"
#include "std/src/thread/main_thread.h"

namespace {

using velk::None;
using velk::Some;
using velk::String;
using velk::core::time::Duration;
using velk::std::thread::Thread;
using velk::std::thread::ThreadId;
namespace main_thread = velk::std::thread::main_thread;
namespace current = velk::std::thread::current;

ThreadId id_of(std::uint64_t n) { return ThreadId::from_u64_unchecked(n); }

std::optional<std::string> name_of(const Thread &t) {
  velk::Option<velk::Str> n = t.name();
  if (n.is_none())
    return std::nullopt;
  return std::string(n->as_ptr(), n->len());
}

std::optional<std::string> cname_of(const Thread &t) {
  velk::Option<velk::CStr> n = t.cname();
  if (n.is_none())
    return std::nullopt;
  return std::string(n->as_ptr(), n->to_bytes_with_nul().len());
}

// Unit tests run without the runtime's start-up, so nothing records a main
// thread unless a test does; each test puts back what it found.
class ThreadName : public testing::Test {
protected:
  void SetUp() override {
    saved = main_thread::MAIN.load(velk::atomic::SeqCst);
  }
  void TearDown() override {
    main_thread::MAIN.store(saved, velk::atomic::SeqCst);
  }
  std::uint64_t saved = 0;
};

struct NameCase {
  const char *what;
  const char *own;      // nullptr: no name of its own
  std::uint64_t main;   // the recorded main thread id, 0 for none
  const char *expected; // nullptr: no name
};
constexpr std::uint64_t ID = 7001;
constexpr NameCase NAME_CASES[] = {
    {"own name", "worker", 0, "worker"},
    {"own name wins over main", "worker", ID, "worker"},
    {"unnamed main thread", nullptr, ID, "main"},
    {"unnamed other thread", nullptr, ID + 1, nullptr},
    {"unnamed, no main recorded", nullptr, 0, nullptr},
    {"empty own name", "", ID, ""},
    {"multi-byte name", "f\xC3\xA4rber \xE2\x9C\x93", 0,
     "f\xC3\xA4rber \xE2\x9C\x93"},
};

TEST_F(ThreadName, OwnNameElseMainElseNone) {
  for (const NameCase &c : NAME_CASES) {
    SCOPED_TRACE(c.what);
    main_thread::MAIN.store(c.main, velk::atomic::SeqCst);
    velk::Option<String> own;
    if (c.own != nullptr)
      own = Some(String::from(velk::Str(c.own)));
    Thread t =
        Thread::new_(id_of(ID), static_cast<velk::Option<String> &&>(own));
    EXPECT_EQ(t.id(), id_of(ID));
    if (c.expected == nullptr) {
      EXPECT_EQ(name_of(t), std::nullopt);
      EXPECT_EQ(cname_of(t), std::nullopt);
      continue;
    }
    EXPECT_EQ(name_of(t), std::string(c.expected));
    // The C form is the same bytes with one NUL, counted in the length.
    EXPECT_EQ(cname_of(t), std::string(c.expected) + '\0');
  }
}

// A handle made before start-up recorded the main thread reports "main"
// once it has: the name is looked up, not stored.
TEST_F(ThreadName, MainIsDecidedWhenAsked) {
  main_thread::MAIN.store(0, velk::atomic::SeqCst);
  Thread t = Thread::new_(id_of(ID), None);
  EXPECT_EQ(name_of(t), std::nullopt);
  main_thread::MAIN.store(ID, velk::atomic::SeqCst);
  EXPECT_EQ(name_of(t), "main");
}

// Start-up records the main thread, whose handle, made later on first use,
// reports "main"; any other thread's handle has no name.
TEST_F(ThreadName, MainThreadOfAStartedProgramIsMain) {
  velk_test::ChildResult r = velk_test::run_child("std_thread_main_name");
  ASSERT_TRUE(r.exited()) << r.describe();
  EXPECT_EQ(r.exit_code(), 0) << r.stderr_text;
  EXPECT_EQ(r.stdout_text, "main: main 5\nother: none none\n");
}

constexpr velk_test::PanicCase NUL_CASES[] = {
    {"inside", "thread name may not contain interior null bytes: "
               "NulError(3, [97, 98, 99, 0, 100])"},
    {"first", "thread name may not contain interior null bytes: "
              "NulError(0, [0, 120])"},
    {"last", "thread name may not contain interior null bytes: "
             "NulError(2, [104, 105, 0])"},
    // The first NUL is reported; every byte offered is shown.
    {"two", "thread name may not contain interior null bytes: "
            "NulError(1, [97, 0, 98, 0])"},
};

TEST(ThreadNameDeathTest, NulByteInTheNamePanics) {
  velk_test::expect_each_run_panics("std_thread_nul_name", NUL_CASES);
}

TEST(Thread, ClonesShareOneRecord) {
  Thread a = Thread::new_(id_of(ID), Some(String::from("shared")));
  EXPECT_EQ(a.strong_count(), 1u);
  {
    Thread b = a.clone();
    EXPECT_EQ(b.as_ptr(), a.as_ptr());
    EXPECT_EQ(a.strong_count(), 2u);
    EXPECT_EQ(name_of(b), "shared");
  }
  EXPECT_EQ(a.strong_count(), 1u);
}

TEST(Thread, RawRoundTripKeepsTheReference) {
  Thread a = Thread::new_(id_of(ID), None);
  const velk::std::thread::Inner *raw = a.clone().into_raw();
  EXPECT_EQ(raw, a.as_ptr());
  EXPECT_EQ(a.strong_count(), 2u);
  EXPECT_EQ(raw->id, id_of(ID));
  {
    Thread back = Thread::from_raw(raw);
    EXPECT_EQ(back.id(), id_of(ID));
  }
  EXPECT_EQ(a.strong_count(), 1u);
}

TEST(Thread, RecordHoldsIdNameAndAnEmptyParker) {
  Thread t = Thread::new_(id_of(ID), Some(String::from("rec")));
  const velk::std::thread::Inner &inner = *t.as_ptr();
  EXPECT_EQ(inner.id, id_of(ID));
  ASSERT_TRUE(inner.name.is_some());
  EXPECT_EQ(inner.name->as_c_str().to_bytes_with_nul().len(), 4u);
  EXPECT_EQ(inner.parker.state_value(),
            velk::std::sys::sync::thread_parking::futex::Parker::EMPTY);
}

TEST(ThreadPark, TokenGrantedBeforeParkIsConsumed) {
  Thread me = current::current();
  me.unpark();
  me.park(); // returns at once: the token is there
  auto start = std::chrono::steady_clock::now();
  me.park_timeout(Duration::from_millis(30)); // no token left: times out
  EXPECT_GE(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(30));
}

// A thread parks until a flag is set; another thread wakes it through a
// clone of its handle that it never made itself. The unpark waits until the
// sleeper is parked: a sleeper still on its way to park when the flag is set
// would leave without parking, and the wake-up would not be tested.
TEST(ThreadPark, UnparkThroughAHandleWakesTheParkedThread) {
  std::promise<Thread> handle;
  std::future<Thread> got = handle.get_future();
  std::atomic<bool> released{false};
  std::atomic<bool> done{false};
  std::atomic<int> parks{0};
  std::thread sleeper([&] {
    handle.set_value(current::current());
    while (!released.load(std::memory_order_acquire)) {
      current::current().park();
      parks.fetch_add(1);
    }
    done.store(true);
  });
  Thread other = got.get();
  EXPECT_TRUE(velk_test::eventually([&] {
    return other.as_ptr()->parker.state_value() ==
           velk::std::sys::sync::thread_parking::futex::Parker::PARKED;
  }));
  velk_test::settle();
  EXPECT_FALSE(done.load());
  released.store(true, std::memory_order_release);
  other.unpark();
  EXPECT_TRUE(velk_test::eventually([&] { return done.load(); }));
  sleeper.join();
  EXPECT_GE(parks.load(), 1);
}

} // namespace
