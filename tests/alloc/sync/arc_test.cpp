// Tests of the shared pointer: its record, owner counts, the value destroyed
// once with the last owner (also across threads), raw round trips and the
// overflow guard.
#include "alloc/src/sync/arc.h"

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/death_test.h"
#include "tests/support/element_safety_check.h"
#include "tests/support/panic_report.h"
#include "tests/support/tracked.h"

namespace {

using velk::Arc;
using velk::alloc::sync::detail::ArcInner;
using velk::alloc::sync::detail::MAX_REFCOUNT;
using velk_test::Tracked;

template <class T> ArcInner<T> *record_of(const Arc<T> &a) {
  return ArcInner<T>::from_data(a.as_ptr());
}

struct alignas(32) Wide {
  std::uint8_t bytes[32];
};
struct Byte {
  std::uint8_t b;
};

// The value sits where the compiler puts the third member, for every
// alignment below, above and at the counts' own.
template <class T> void expect_offset_matches_layout() {
  EXPECT_EQ(ArcInner<T>::DATA_OFFSET, offsetof(ArcInner<T>, data));
}
TEST(Arc, ValueOffsetMatchesTheRecordLayout) {
  expect_offset_matches_layout<Byte>();
  expect_offset_matches_layout<std::uint64_t>();
  expect_offset_matches_layout<Wide>();
  Arc<Wide> w = Arc<Wide>::make();
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(w.as_ptr()) % 32, 0u);
  EXPECT_EQ(reinterpret_cast<const char *>(w.as_ptr()) -
                reinterpret_cast<const char *>(record_of(w)),
            32);
}

TEST(Arc, NewRecordHasOneStrongAndOneWeakReference) {
  Arc<int> a = Arc<int>::make(7);
  EXPECT_EQ(*a, 7);
  EXPECT_EQ(record_of(a)->strong.load(velk::atomic::Relaxed), 1u);
  EXPECT_EQ(record_of(a)->weak.load(velk::atomic::Relaxed), 1u);
  EXPECT_EQ(a.strong_count(), 1u);
}

TEST(Arc, ClonesShareTheValueAndTheLastDropDestroysIt) {
  ASSERT_EQ(Tracked::live, 0);
  {
    Arc<Tracked> a = Arc<Tracked>::make(5);
    Arc<Tracked> b = a.clone();
    Arc<Tracked> c = b.clone();
    EXPECT_EQ(a.as_ptr(), c.as_ptr());
    EXPECT_EQ(c->v, 5);
    EXPECT_EQ(a.strong_count(), 3u);
    // The strong owners together hold one weak reference, not one each.
    EXPECT_EQ(record_of(a)->weak.load(velk::atomic::Relaxed), 1u);
    { Arc<Tracked> gone = static_cast<Arc<Tracked> &&>(b); }
    EXPECT_EQ(a.strong_count(), 2u);
    EXPECT_EQ(Tracked::live, 1);
    c = Arc<Tracked>::make(6); // assignment drops c's old owner
    EXPECT_EQ(a.strong_count(), 1u);
    EXPECT_EQ(Tracked::live, 2);
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST(Arc, MovedFromArcOwnsNothing) {
  Arc<Tracked> a = Arc<Tracked>::make(1);
  Arc<Tracked> b = static_cast<Arc<Tracked> &&>(a);
  EXPECT_EQ(b.strong_count(), 1u);
  a = static_cast<Arc<Tracked> &&>(b); // back into the moved-from one
  EXPECT_EQ(a.strong_count(), 1u);
  EXPECT_EQ(Tracked::live, 1);
  a = static_cast<Arc<Tracked> &&>(a); // self-move keeps the value
  EXPECT_EQ(a->v, 1);
}

TEST(Arc, RawPointerCarriesOneOwner) {
  Arc<Tracked> a = Arc<Tracked>::make(3);
  const Tracked *raw = a.clone().into_raw();
  EXPECT_EQ(raw, a.as_ptr());
  EXPECT_EQ(a.strong_count(), 2u);
  Arc<Tracked>::increment_strong_count(raw);
  EXPECT_EQ(a.strong_count(), 3u);
  {
    Arc<Tracked> back = Arc<Tracked>::from_raw(raw);
    Arc<Tracked> again = Arc<Tracked>::from_raw(raw);
    EXPECT_TRUE(Arc<Tracked>::ptr_eq(back, a));
    EXPECT_EQ(a.strong_count(), 3u);
  }
  EXPECT_EQ(a.strong_count(), 1u);
  EXPECT_EQ(Tracked::live, 1);
}

TEST(Arc, PtrEqComparesRecordsNotValues) {
  Arc<int> a = Arc<int>::make(1);
  Arc<int> b = Arc<int>::make(1);
  Arc<int> c = a.clone();
  EXPECT_TRUE(Arc<int>::ptr_eq(a, c));
  EXPECT_FALSE(Arc<int>::ptr_eq(a, b));
}

// A value that counts its destructions, safe to drop on any thread.
struct DropCounter {
  std::atomic<int> *drops;
  int payload;
  ~DropCounter() { drops->fetch_add(1); }
};

TEST(Arc, ConcurrentClonesAndDropsKeepTheCount) {
  constexpr int THREADS = 8;
  constexpr int ROUNDS = 2000;
  std::atomic<int> drops{0};
  Arc<DropCounter> shared = Arc<DropCounter>::make(&drops, 42);
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&shared, &go] {
      while (!go.load())
        std::this_thread::yield();
      std::vector<Arc<DropCounter>> held;
      for (int i = 0; i < ROUNDS; ++i) {
        held.push_back(shared.clone());
        if (i % 3 == 0)
          held.pop_back();
      }
    });
  go.store(true);
  for (std::thread &t : threads)
    t.join();
  EXPECT_EQ(shared.strong_count(), 1u);
  EXPECT_EQ(drops.load(), 0);
  EXPECT_EQ(shared->payload, 42);
}

// Whichever thread drops the last owner destroys the value, exactly once.
TEST(Arc, LastOwnerOnAnyThreadDestroysTheValueOnce) {
  constexpr int TRIALS = 200;
  constexpr int THREADS = 4;
  for (int trial = 0; trial < TRIALS; ++trial) {
    std::atomic<int> drops{0};
    std::vector<std::thread> threads;
    {
      Arc<DropCounter> shared = Arc<DropCounter>::make(&drops, 0);
      for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([owner = shared.clone()]() mutable {
          Arc<DropCounter> mine = static_cast<Arc<DropCounter> &&>(owner);
        });
    }
    for (std::thread &t : threads)
      t.join();
    ASSERT_EQ(drops.load(), 1) << "trial " << trial;
  }
}

// The record is allocated once with the layout of counts and value and
// freed once, whatever the number of owners on the way.
TEST(Arc, AllocatesAndFreesTheRecordOnce) {
  struct Case {
    const char *scenario;
    const char *calls;
  };
  const Case CASES[] = {
      {"word", "alloc 24 8\ndealloc 24 8\n"},
      {"wide", "alloc 64 32\ndealloc 64 32\n"},
      {"raw", "alloc 24 8\ndealloc 24 8\n"},
  };
  for (const Case &c : CASES) {
    SCOPED_TRACE(c.scenario);
    velk_test::ChildResult r = velk_test::run_child_with_args(
        "alloc_sync_arc_allocations", {c.scenario});
    ASSERT_TRUE(r.exited()) << r.describe();
    EXPECT_EQ(r.exit_code(), 0) << r.stderr_text;
    EXPECT_EQ(r.stdout_text, c.calls);
  }
}

TEST(Arc, CloneUpToTheLimitIsAllowed) {
  Arc<int> a = Arc<int>::make(1);
  record_of(a)->strong.store(MAX_REFCOUNT - 1, velk::atomic::Relaxed);
  {
    Arc<int> b = a.clone();
    EXPECT_EQ(a.strong_count(), MAX_REFCOUNT);
  }
  record_of(a)->strong.store(1, velk::atomic::Relaxed);
}

TEST(Arc, CloneBeyondTheLimitAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Arc<int> a = Arc<int>::make(1);
        record_of(a)->strong.store(MAX_REFCOUNT, velk::atomic::Relaxed);
        Arc<int> b = a.clone();
        (void)b;
      },
      testing::KilledBySignal(SIGABRT),
      "^" + velk_test::nounwind_panic_report("Arc counter overflow") +
          velk_test::stderr_end());
}

// The sweeps of child/element_safety.cpp, each for an element relocatable
// by bytes and one moved only by its noexcept move constructor: a failing
// constructor, copy or move frees the block and leaves no instance.
TEST(ArcElementSafety, MakeSurvivesAFailingElementAtEveryPoint) {
  const char *operations[] = {"make_from_value", "make_copy", "make_moved",
                              "clone_then_make"};
  std::vector<velk_test::element_safety::Expected> expected;
  for (const char *kind : {"relocatable", "move_only"})
    for (const char *operation : operations)
      expected.push_back({std::string(kind) + "/" + operation, true});
  velk_test::element_safety::expect_child_sweeps("alloc_sync_element_safety",
                                                 expected);
}

} // namespace
