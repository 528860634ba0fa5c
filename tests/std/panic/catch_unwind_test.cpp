// catch_unwind for C++ callers: the callable's value when nothing panics,
// the very payload object raised when something does, destructors of the C++
// frames in between run innermost first, and the panic counters back where
// they were.
#include "std/src/panic/catch_unwind.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "std/src/panicking/panic_count.h"
#include "tests/support/raise_payload.h"

namespace {

using velk::alloc::boxed::BoxAny;
using velk::std::panic::catch_unwind;
namespace panic_count = velk::std::panicking::panic_count;

// The tests raise and catch on the thread that reads this, so a relaxed load already sees that
// thread's own updates.
std::uint64_t global_count() {
  return panic_count::GLOBAL_PANIC_COUNT.load(velk::atomic::Relaxed);
}

TEST(CatchUnwind, ReturnsTheValueWhenNothingPanics) {
  auto r = catch_unwind([] { return 42; });
  ASSERT_TRUE(r.is_ok());
  EXPECT_EQ(r.value_ref(), 42);

  int calls = 0;
  auto unit = catch_unwind([&] { ++calls; });
  ASSERT_TRUE(unit.is_ok());
  EXPECT_EQ(calls, 1);

  // A unique_ptr cannot be copied, so this compiles only if the value is moved all the way into
  // the result.
  auto owned =
      catch_unwind([] { return std::make_unique<std::string>("kept"); });
  ASSERT_TRUE(owned.is_ok());
  EXPECT_EQ(*owned.value_ref(), "kept");
}

// Tells how it was called: catch_unwind calls the callable as it was passed.
struct ByValueCategory {
  int operator()() & { return 1; }
  int operator()() && { return 2; }
};

TEST(CatchUnwind, CallsTheCallableAsItWasPassed) {
  ByValueCategory f;
  // The lvalue f selects the & overload and gives 1, the temporary below selects && and gives 2.
  // Calling the parameter by its name without forwarding would give 1 both times.
  EXPECT_EQ(catch_unwind(f).value_ref(), 1);
  EXPECT_EQ(catch_unwind(ByValueCategory{}).value_ref(), 2);
}

TEST(CatchUnwind, ReturnsTheVeryPayloadRaised) {
  const void *raised = nullptr;
  // The body has no return statement, so without the explicit int the lambda would return void.
  auto r = catch_unwind([&]() -> int {
    BoxAny payload = BoxAny::make<std::string>("the payload");
    // The address has to be read before the move below gives the box away. Comparing it after the
    // catch tells the same object from an equal copy.
    raised = payload.as_ref().data;
    velk_test::raise_payload(std::move(payload));
  });
  ASSERT_TRUE(r.is_err());
  BoxAny &payload = r.error_ref();
  EXPECT_EQ(payload.as_ref().data, raised);
  ASSERT_TRUE(payload.is<std::string>());
  EXPECT_EQ(*payload.as_ref().downcast_ref<std::string>(), "the payload");
}

TEST(CatchUnwind, LeavesBothCountersAsTheyWere) {
  // The global count is compared with its earlier value, while the thread's own count must start
  // at 0 for the exact checks below to hold.
  const std::uint64_t global_before = global_count();
  ASSERT_EQ(panic_count::get_count(), 0u);
  std::size_t count_while_unwinding = 0;
  // Its destructor runs between the raise and the catch, the one moment when the count should be
  // 1. It writes through a pointer because the probe is gone by the time the test looks.
  struct SeesTheCount {
    std::size_t *out;
    ~SeesTheCount() { *out = panic_count::get_count(); }
  };
  auto r = catch_unwind([&] {
    SeesTheCount probe{&count_while_unwinding};
    velk_test::raise_payload(BoxAny::make<int>(7));
  });
  EXPECT_TRUE(r.is_err());
  EXPECT_EQ(count_while_unwinding, 1u) << "the panic was not counted";
  EXPECT_EQ(panic_count::get_count(), 0u);
  EXPECT_EQ(global_count(), global_before);
  EXPECT_TRUE(panic_count::count_is_zero());
}

// Frames with objects whose destructors log their names.
struct Logged {
  // The vector must outlive each object that logs to it, so the test declares it outside the catch
  // point.
  std::vector<std::string> *log;
  const char *name;
  ~Logged() { log->push_back(name); }
};

// Kept out of line, like middle, so that the panic crosses separate frames.
[[gnu::noinline]] void innermost(std::vector<std::string> *log) {
  Logged c{log, "c"};
  Logged d{log, "d"};
  velk_test::raise_payload(BoxAny::make<int>(3));
}

[[gnu::noinline]] void middle(std::vector<std::string> *log) {
  Logged b{log, "b"};
  innermost(log);
  log->push_back("not reached");
}

TEST(CatchUnwind, RunsTheDestructorsOfTheFramesInBetweenInOrder) {
  std::vector<std::string> log;
  auto r = catch_unwind([&] {
    Logged a{&log, "a"};
    middle(&log);
  });
  EXPECT_TRUE(r.is_err());
  // Within innermost, d was built after c and goes first; then come b from middle and a from the
  // lambda.
  EXPECT_EQ(log, (std::vector<std::string>{"d", "c", "b", "a"}));
}

TEST(CatchUnwind, NestedCatchPointsTakeTheInnermostPanic) {
  const void *raised = nullptr;
  bool inner_caught = false;
  auto outer = catch_unwind([&] {
    auto inner = catch_unwind([&] {
      BoxAny p = BoxAny::make<int>(1);
      raised = p.as_ref().data;
      velk_test::raise_payload(std::move(p));
    });
    // Stored outside the lambda, because the second raise leaves it and destroys inner.
    inner_caught = inner.is_err();
    // The inner catch has already taken its panic off the count, so the second raise starts from 0
    // again.
    EXPECT_EQ(panic_count::get_count(), 0u);
    // Raise the caught payload again, as resume_unwind does.
    velk_test::raise_payload(std::move(inner).unwrap_err());
  });
  EXPECT_TRUE(inner_caught);
  ASSERT_TRUE(outer.is_err());
  EXPECT_EQ(outer.error_ref().as_ref().data, raised);
  EXPECT_EQ(panic_count::get_count(), 0u);
}

TEST(CatchUnwind, CatchesPanicsAgainAfterACatch) {
  for (int i = 0; i < 3; ++i) {
    // Each round raises a different value, so a payload left over from an earlier round would fail
    // the comparison.
    auto r = catch_unwind(
        [&]() -> int { velk_test::raise_payload(BoxAny::make<int>(i)); });
    ASSERT_TRUE(r.is_err());
    EXPECT_EQ(*r.error_ref().as_ref().downcast_ref<int>(), i);
  }
  EXPECT_EQ(panic_count::get_count(), 0u);
}

} // namespace
