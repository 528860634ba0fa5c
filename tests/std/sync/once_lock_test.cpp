// Tests of the thread-shared write-once cell: setting, infallible and
// fallible initialisation with retries, racing initialisers and the
// destruction of the stored value.
#include "std/src/sync/once_lock.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/src/panicking.h"
#include "std/src/panic/catch_unwind.h"
#include "tests/std/sync/eventually.h"

namespace {

using velk::Result;
using velk::std::sync::OnceLock;

constexpr int RACERS = 8;

constinit OnceLock<unsigned> STATIC_CELL;
static_assert(sizeof(OnceLock<unsigned>) == 2 * sizeof(unsigned));
static_assert(std::is_trivially_destructible_v<OnceLock<unsigned>>);

TEST(OnceLock, SetFillsAnEmptyCellAndHandsLaterValuesBack) {
  EXPECT_TRUE(STATIC_CELL.get().is_none());
  EXPECT_TRUE(STATIC_CELL.set(7).is_ok());
  Result<velk::Unit, unsigned> again = STATIC_CELL.set(8);
  ASSERT_TRUE(again.is_err());
  EXPECT_EQ(again.error_ref(), 8u);
  ASSERT_TRUE(STATIC_CELL.get().is_some());
  EXPECT_EQ(*STATIC_CELL.get(), 7u);
  EXPECT_EQ(STATIC_CELL.get_or_init([] { return 9u; }), 7u);
}

int seven() { return 7; }
Result<int, int> eight() { return velk::Ok(8); }

TEST(OnceLock, GetOrInitRunsOneInitialiserAndKeepsItsValue) {
  OnceLock<int> cell;
  int runs = 0;
  const int &first = cell.get_or_init([&] { return ++runs * 10; });
  const int &second = cell.get_or_init([&] { return ++runs * 10; });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(first, 10);
  EXPECT_EQ(&first, &second);
  EXPECT_TRUE(cell.is_initialized());
  // A plain function works as the initialiser, as do its fallible forms.
  OnceLock<int> from_function;
  EXPECT_EQ(from_function.get_or_init(seven), 7);
  OnceLock<int> from_fallible;
  EXPECT_EQ(*from_fallible.get_or_try_init(eight).value_ref(), 8);
}

// A failing initialiser returns its error and leaves the cell empty; the
// next call runs a new initialiser, until one succeeds.
struct Attempt {
  bool succeeds;
  int result; // the value stored, or the error returned
};
constexpr Attempt ATTEMPTS[] = {{false, -1}, {false, -2}, {true, 42}};

TEST(OnceLock, FailedFallibleInitialisationIsRetried) {
  OnceLock<int> cell;
  int calls = 0;
  for (const Attempt &a : ATTEMPTS) {
    SCOPED_TRACE(a.result);
    Result<const int *, int> r =
        cell.get_or_try_init([&]() -> Result<int, int> {
          ++calls;
          if (a.succeeds)
            return velk::Ok(a.result);
          return velk::Err(a.result);
        });
    if (a.succeeds) {
      ASSERT_TRUE(r.is_ok());
      EXPECT_EQ(*r.value_ref(), a.result);
    } else {
      ASSERT_TRUE(r.is_err());
      EXPECT_EQ(r.error_ref(), a.result);
      EXPECT_TRUE(cell.get().is_none());
      // The engine's word says "gave up", not "complete".
      EXPECT_EQ(cell.is_initialized(), false);
    }
  }
  EXPECT_EQ(calls, 3);
  Result<const int *, int> after =
      cell.get_or_try_init([&]() -> Result<int, int> {
        ++calls;
        return velk::Err(0);
      });
  ASSERT_TRUE(after.is_ok());
  EXPECT_EQ(*after.value_ref(), 42);
  EXPECT_EQ(calls, 3);
}

// An initialiser that panics leaves the cell empty, never poisoned: the
// next get_or_init runs its own initialiser.
TEST(OnceLock, InitialiserThatPanicsIsRetried) {
  OnceLock<int> cell;
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto r = velk::std::panic::catch_unwind([&] {
      return cell.get_or_init(
          []() -> int { velk::core::panicking::panic("no value yet"); });
    });
    EXPECT_TRUE(r.is_err());
    EXPECT_TRUE(cell.get().is_none());
  }
  EXPECT_EQ(cell.get_or_init([] { return 7; }), 7);
  EXPECT_EQ(cell.get_or_init([] { return 8; }), 7);
}

// Racing threads, each with an initialiser that fails on its thread's first
// try: the cell never reports poisoning, every failed try is retried, and
// exactly one initialiser stores the value that all threads then see.
TEST(OnceLock, RacingFallibleInitialisersStoreExactlyOneValue) {
  OnceLock<int> cell;
  std::atomic<int> successes{0};
  std::atomic<bool> go{false};
  std::vector<const int *> seen(RACERS, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < RACERS; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load(std::memory_order_acquire)) {
      }
      bool failed_once = false;
      for (;;) {
        Result<const int *, int> r =
            cell.get_or_try_init([&]() -> Result<int, int> {
              if (!failed_once) {
                failed_once = true;
                return velk::Err(t);
              }
              successes.fetch_add(1);
              return velk::Ok(100 + t);
            });
        if (r.is_ok()) {
          seen[t] = r.value_ref();
          return;
        }
        EXPECT_EQ(r.error_ref(), t);
      }
    });
  }
  go.store(true, std::memory_order_release);
  for (std::thread &th : threads)
    th.join();
  EXPECT_EQ(successes.load(), 1);
  ASSERT_TRUE(cell.get().is_some());
  for (int t = 0; t < RACERS; ++t)
    EXPECT_EQ(seen[t], &*cell.get()) << t;
  EXPECT_GE(*cell.get(), 100);
  EXPECT_LT(*cell.get(), 100 + RACERS);
}

// `set` from a thread that arrives during another thread's initialisation
// waits for it and then hands its own value back.
TEST(OnceLock, SetDuringAnotherInitialisationWaitsThenFails) {
  OnceLock<int> cell;
  std::thread setter;
  std::atomic<bool> setter_returned{false};
  bool set_failed = false;
  int handed_back = 0;
  cell.get_or_init([&] {
    setter = std::thread([&] {
      Result<velk::Unit, int> r = cell.set(2);
      set_failed = r.is_err();
      if (set_failed)
        handed_back = r.error_ref();
      setter_returned = true;
    });
    velk_test::settle();
    EXPECT_FALSE(setter_returned.load());
    return 1;
  });
  setter.join();
  EXPECT_TRUE(set_failed);
  EXPECT_EQ(handed_back, 2);
  EXPECT_EQ(*cell.get(), 1);
}

// Counts live instances, to check that the cell destroys exactly what it
// built.
struct Tracked {
  static inline int live = 0;
  int v;
  explicit Tracked(int x) : v(x) { ++live; }
  Tracked(Tracked &&o) noexcept : v(o.v) { ++live; }
  Tracked(const Tracked &) = delete;
  ~Tracked() { --live; }
};

TEST(OnceLock, DestroysTheStoredValueOnlyWhenThereIsOne) {
  ASSERT_EQ(Tracked::live, 0);
  {
    OnceLock<Tracked> empty;
    OnceLock<Tracked> full;
    (void)full.get_or_init([] { return Tracked(5); });
    EXPECT_EQ(Tracked::live, 1);
    OnceLock<Tracked> failed;
    Result<const Tracked *, int> r = failed.get_or_try_init(
        []() -> Result<Tracked, int> { return velk::Err(1); });
    EXPECT_TRUE(r.is_err());
    EXPECT_EQ(Tracked::live, 1);
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST(OnceLock, TakeEmptiesTheCellForANewValue) {
  OnceLock<Tracked> cell;
  EXPECT_TRUE(cell.take().is_none());
  (void)cell.get_or_init([] { return Tracked(1); });
  velk::Option<Tracked> taken = cell.take();
  ASSERT_TRUE(taken.is_some());
  EXPECT_EQ(taken->v, 1);
  EXPECT_TRUE(cell.get().is_none());
  EXPECT_EQ(cell.get_or_init([] { return Tracked(2); }).v, 2);
  EXPECT_EQ(Tracked::live, 2);
}

} // namespace
