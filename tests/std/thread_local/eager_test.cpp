// Tests of thread-locals with a destructor: per-thread values, registration
// on first access only, destruction at thread exit, and the destroyed state
// seen by accesses during and after the teardown.
#include "std/src/sys/thread_local/native/eager.h"
#include "std/src/sys/thread_local/native/lazy.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "alloc/src/boxed/any.h"
#include "tests/support/death_test.h"
#include "tests/support/raise_payload.h"

#include "std/src/sys/thread_local/destructors/linux_like.h"
#include "tests/support/child_process.h"
#include "tests/support/panic_report.h"

namespace {

namespace native = velk::std::sys::thread_local_::native;
namespace linux_like = velk::std::sys::thread_local_::destructors::linux_like;
using native::eager::State;

std::atomic<int> destroyed{0};

struct Counted {
  int value = 7;
  ~Counted() { destroyed.fetch_add(1); }
};

constinit thread_local native::EagerStorage<Counted> EAGER;
static_assert(std::is_trivially_destructible_v<native::EagerStorage<Counted>>);

TEST(EagerStorage, EachThreadHasItsOwnValueDestroyedAtItsExit) {
  destroyed = 0;
  std::thread([] {
    EXPECT_EQ(EAGER.current_state(), State::Initial);
    Counted &c = EAGER.with();
    EXPECT_EQ(c.value, 7);
    c.value = 1;
    EXPECT_EQ(EAGER.current_state(), State::Alive);
    std::thread([] { EXPECT_EQ(EAGER.with().value, 7); }).join();
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(EAGER.with().value, 1);
  }).join();
  EXPECT_EQ(destroyed.load(), 2);
}

TEST(EagerStorage, ThreadThatNeverTouchesItDestroysNothing) {
  destroyed = 0;
  std::thread([] { EXPECT_EQ(EAGER.current_state(), State::Initial); }).join();
  EXPECT_EQ(destroyed.load(), 0);
}

// An observer registered before the first access runs after the value's
// destructor (reverse order) and finds it destroyed in every access form.
struct Observed {
  State state;
  bool get_null;
  bool try_with_failed;
};
Observed observed;

void observe(void *) {
  observed.state = EAGER.current_state();
  observed.get_null = EAGER.get() == nullptr;
  observed.try_with_failed = EAGER.try_with().is_err();
}

TEST(EagerStorage, AccessAfterDestructionReportsTheDestroyedState) {
  observed = {};
  std::thread([] {
    linux_like::register_(nullptr, &observe);
    (void)EAGER.with();
  }).join();
  EXPECT_EQ(observed.state, State::Destroyed);
  EXPECT_TRUE(observed.get_null);
  EXPECT_TRUE(observed.try_with_failed);
}

// The value's own destructor already sees it destroyed.
struct SelfObserving {
  static inline State seen = State::Initial;
  ~SelfObserving();
};
constinit thread_local native::EagerStorage<SelfObserving> SELF;
SelfObserving::~SelfObserving() { seen = SELF.current_state(); }

TEST(EagerStorage, ValueIsMarkedDestroyedBeforeItsDestructorRuns) {
  std::thread([] { (void)SELF.get(); }).join();
  EXPECT_EQ(SelfObserving::seen, State::Destroyed);
}

// The panicking access form, in a child that dies of it.
TEST(EagerStorage, PanickingAccessAfterDestructionEndsTheProcess) {
  velk_test::ChildResult r =
      velk_test::run_child("std_thread_local_access_after_destruction");
  EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
  EXPECT_EQ(r.stdout_text, "alive\ntry_with: already destroyed\n");
  EXPECT_TRUE(std::regex_match(
      r.stderr_text,
      std::regex(velk_test::panic_report(
          "cannot access a Thread Local Storage value during or after "
          "destruction: AccessError",
          "[^\n]*access_after_destruction\\.cpp"))))
      << r.stderr_text;
}

// A destructor that panics while its thread exits ends the process. Nothing
// above the thread's teardown catches; without a catch point of the
// storage's own the panic could not even start to unwind, and would end
// with "failed to initiate panic" instead.
struct PanickingDestructor {
  ~PanickingDestructor() noexcept(false) {
    velk_test::raise_payload(velk::alloc::boxed::BoxAny::make<int>(1));
  }
};
constinit thread_local native::EagerStorage<PanickingDestructor> PANICKING;

void exit_thread_with_panicking_destructor() {
  std::thread([] { (void)PANICKING.get(); }).join();
  _exit(0);
}

TEST(EagerStorage, DestructorThatPanicsAtThreadExitAbortsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exit_thread_with_panicking_destructor(),
              testing::KilledBySignal(SIGABRT),
              "^fatal runtime error: thread local panicked on drop, "
              "aborting\n" +
                  velk_test::stderr_end());
}

// A C++ exception out of a destructor ends the process the same way, even
// with a catch of the program's above the teardown.
struct ThrowingDestructor {
  ~ThrowingDestructor() noexcept(false) { throw 1; }
};
constinit thread_local native::EagerStorage<ThrowingDestructor> THROWING;

void destroy_throwing() {
  (void)THROWING.get();
  try {
    native::EagerStorage<ThrowingDestructor>::destroy(&THROWING);
  } catch (int) {
    std::fputs("unwound past the guard\n", stderr);
  }
  _exit(0);
}

TEST(EagerStorage, DestructorThatUnwindsAbortsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(destroy_throwing(), testing::KilledBySignal(SIGABRT),
              "^fatal runtime error: thread local panicked on drop, "
              "aborting\n" +
                  velk_test::stderr_end());
}

std::atomic<int> lazy_inits{0};
std::atomic<int> lazy_destroyed{0};

struct Made {
  int value;
  explicit Made(int v) : value(v) {}
  Made(Made &&o) noexcept : value(o.value) { o.value = -1; }
  ~Made() {
    if (value != -1)
      lazy_destroyed.fetch_add(1);
  }
};

constinit thread_local native::LazyStorage<Made> LAZY;

Made make_numbered() { return Made(lazy_inits.fetch_add(1) + 1); }

TEST(LazyStorage, InitialisesOncePerThreadAndDestroysAtExit) {
  lazy_inits = 0;
  lazy_destroyed = 0;
  int first = 0, second = 0;
  std::thread([&] {
    first = LAZY.get_or_init(make_numbered)->value;
    EXPECT_EQ(LAZY.get_or_init(make_numbered)->value, first);
  }).join();
  std::thread([&] { second = LAZY.with(make_numbered).value; }).join();
  EXPECT_EQ(lazy_inits.load(), 2);
  EXPECT_NE(first, second);
  EXPECT_EQ(lazy_destroyed.load(), 2);
}

// The nested initialisation's value is replaced by the outer one and
// destroyed; only the outer value is destroyed at exit.
Made make_reentering() {
  (void)LAZY.get_or_init([] { return Made(1); });
  return Made(2);
}

TEST(LazyStorage, OuterInitialisationReplacesANestedOne) {
  lazy_destroyed = 0;
  int value = 0;
  std::thread([&] {
    value = LAZY.get_or_init(make_reentering)->value;
    EXPECT_EQ(lazy_destroyed.load(), 1);
  }).join();
  EXPECT_EQ(value, 2);
  EXPECT_EQ(lazy_destroyed.load(), 2);
}

TEST(LazyStorage, InitialiserIsNotCalledAfterDestruction) {
  static std::atomic<bool> called_late{false};
  static std::atomic<bool> got_null{false};
  struct Late {
    static void check(void *) {
      Made *m = LAZY.get_or_init([] {
        called_late = true;
        return Made(3);
      });
      got_null = m == nullptr;
    }
  };
  std::thread([] {
    linux_like::register_(nullptr, &Late::check);
    (void)LAZY.get_or_init([] { return Made(4); });
  }).join();
  EXPECT_FALSE(called_late.load());
  EXPECT_TRUE(got_null.load());
}

} // namespace
