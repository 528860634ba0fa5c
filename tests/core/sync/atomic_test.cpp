// Tests of Atomic<T>: each operation's result for every width and kind of
// value, under every ordering it accepts, its layout, constant
// initialisation, and read-modify-writes that lose no update under
// contention.
#include "core/src/sync/atomic.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <type_traits>
#include <vector>

#include "gtest/gtest.h"

namespace {

using velk::Atomic;
using velk::atomic::Ordering;
namespace atomic = velk::atomic;

// The orderings each kind of operation accepts.
constexpr Ordering LOAD_ORDERS[] = {atomic::Relaxed, atomic::Acquire,
                                    atomic::SeqCst};
constexpr Ordering STORE_ORDERS[] = {atomic::Relaxed, atomic::Release,
                                     atomic::SeqCst};
constexpr Ordering RMW_ORDERS[] = {atomic::Relaxed, atomic::Acquire,
                                   atomic::Release, atomic::AcqRel,
                                   atomic::SeqCst};

// Two values of a small struct, to show that any trivially copyable value
// of a hardware width works, compared by its bytes.
struct Pair {
  uint16_t lo;
  uint16_t hi;
};
struct Bytes8 {
  uint8_t b[8];
};

// --- layout and constant initialisation -------------------------------------

template <class T>
constexpr bool SAME_LAYOUT_AS_WIDTH = sizeof(Atomic<T>) == sizeof(T) &&
                                      alignof(Atomic<T>) == sizeof(T);

static_assert(SAME_LAYOUT_AS_WIDTH<uint8_t> && SAME_LAYOUT_AS_WIDTH<int16_t> &&
              SAME_LAYOUT_AS_WIDTH<uint32_t> && SAME_LAYOUT_AS_WIDTH<int64_t> &&
              SAME_LAYOUT_AS_WIDTH<bool> && SAME_LAYOUT_AS_WIDTH<void *> &&
              SAME_LAYOUT_AS_WIDTH<void (*)()>);
// A value less aligned than its size gets its size as alignment, which the
// hardware needs to access it whole.
static_assert(alignof(Pair) == 2 && SAME_LAYOUT_AS_WIDTH<Pair>);
static_assert(alignof(Bytes8) == 1 && SAME_LAYOUT_AS_WIDTH<Bytes8>);
// A futex word is read by the kernel as a naturally aligned 32-bit integer.
static_assert(sizeof(Atomic<uint32_t>) == 4 && alignof(Atomic<uint32_t>) == 4);

static_assert(!std::is_copy_constructible_v<Atomic<int>> &&
              !std::is_copy_assignable_v<Atomic<int>>);
static_assert(std::is_trivially_destructible_v<Atomic<uint64_t>>);

// What each kind of value may do: arithmetic and bitwise operations for
// integers only (a pointer's arithmetic would count bytes).
template <class T>
concept HasFetchAdd = requires(Atomic<T> &a, T v) {
  a.fetch_add(v, atomic::Relaxed);
};
template <class T>
concept HasFetchOr = requires(Atomic<T> &a, T v) {
  a.fetch_or(v, atomic::Relaxed);
};
static_assert(HasFetchAdd<uint8_t> && HasFetchAdd<int64_t>);
static_assert(!HasFetchAdd<bool> && !HasFetchAdd<int *> && !HasFetchAdd<Pair>);
static_assert(HasFetchOr<uint16_t> && HasFetchOr<int64_t>);
static_assert(!HasFetchOr<bool> && !HasFetchOr<int *> && !HasFetchOr<Pair>);
// Only values the hardware reads whole.
static_assert(!velk::atomic::AtomicValue<uint8_t[3]>);
static_assert(!velk::atomic::AtomicValue<Bytes8[2]>);
static_assert(!velk::atomic::AtomicValue<const uint32_t>);

constinit Atomic<uint32_t> CONSTANT_WORD{0xC0FFEEu};
constinit Atomic<uint64_t> ZEROED_WORD;
constinit Atomic<const char *> CONSTANT_POINTER{"text"};
constinit Atomic<bool> CONSTANT_FLAG{true};
constinit Atomic<int32_t> CONSTANT_ARRAY[3] = {};

TEST(Atomic, ConstantInitialisationHoldsItsValue) {
  EXPECT_EQ(CONSTANT_WORD.load(atomic::Relaxed), 0xC0FFEEu);
  EXPECT_EQ(ZEROED_WORD.load(atomic::Relaxed), 0u);
  EXPECT_STREQ(CONSTANT_POINTER.load(atomic::Acquire), "text");
  EXPECT_TRUE(CONSTANT_FLAG.load(atomic::SeqCst));
  for (const Atomic<int32_t> &a : CONSTANT_ARRAY)
    EXPECT_EQ(a.load(atomic::Relaxed), 0);
}

TEST(Atomic, FailureOrderingDropsTheReleaseHalf) {
  struct Case {
    Ordering success, failure;
  };
  constexpr Case CASES[] = {
      {atomic::Relaxed, atomic::Relaxed}, {atomic::Acquire, atomic::Acquire},
      {atomic::Release, atomic::Relaxed}, {atomic::AcqRel, atomic::Acquire},
      {atomic::SeqCst, atomic::SeqCst},
  };
  for (const Case &c : CASES)
    EXPECT_EQ(velk::atomic::detail::failure_for(c.success), c.failure)
        << static_cast<int>(c.success);
}

TEST(Atomic, OrderingsAreTheCompilersMemoryModels) {
  EXPECT_EQ(static_cast<int>(atomic::Relaxed), __ATOMIC_RELAXED);
  EXPECT_EQ(static_cast<int>(atomic::Acquire), __ATOMIC_ACQUIRE);
  EXPECT_EQ(static_cast<int>(atomic::Release), __ATOMIC_RELEASE);
  EXPECT_EQ(static_cast<int>(atomic::AcqRel), __ATOMIC_ACQ_REL);
  EXPECT_EQ(static_cast<int>(atomic::SeqCst), __ATOMIC_SEQ_CST);
}

// --- integer operations, every width ----------------------------------------

template <class T> class AtomicInteger : public testing::Test {};
using Integers = testing::Types<uint8_t, int8_t, uint16_t, int16_t, uint32_t,
                                int32_t, uint64_t, int64_t>;
TYPED_TEST_SUITE(AtomicInteger, Integers);

// A pattern with bits set in every byte of T, so that an operation that
// touched fewer bytes than the width shows.
template <class T> constexpr T pattern() {
  return static_cast<T>(static_cast<uint64_t>(0xA5C3'96E1'B4D2'8778u));
}

TYPED_TEST(AtomicInteger, LoadStoreAndExchange) {
  using T = TypeParam;
  const T hi = std::numeric_limits<T>::max();
  const T lo = std::numeric_limits<T>::min();
  for (Ordering o : STORE_ORDERS) {
    Atomic<T> a{pattern<T>()};
    EXPECT_EQ(a.load(atomic::Relaxed), pattern<T>());
    a.store(hi, o);
    EXPECT_EQ(a.load(atomic::Acquire), hi);
  }
  for (Ordering o : LOAD_ORDERS) {
    Atomic<T> a{lo};
    EXPECT_EQ(a.load(o), lo);
  }
  for (Ordering o : RMW_ORDERS) {
    Atomic<T> a{hi};
    EXPECT_EQ(a.exchange(pattern<T>(), o), hi);
    EXPECT_EQ(a.exchange(lo, o), pattern<T>());
    EXPECT_EQ(a.load(atomic::Relaxed), lo);
  }
}

TYPED_TEST(AtomicInteger, CompareExchangeStoresOnlyOnAMatch) {
  using T = TypeParam;
  const T start = pattern<T>();
  const T other = static_cast<T>(start ^ 1);
  for (Ordering o : RMW_ORDERS) {
    Atomic<T> a{start};
    // A mismatch leaves the value and reports it through `expected`.
    T expected = other;
    EXPECT_FALSE(a.compare_exchange_strong(expected, 7, o));
    EXPECT_EQ(expected, start);
    EXPECT_EQ(a.load(atomic::Relaxed), start);
    // A match stores and leaves `expected` alone.
    EXPECT_TRUE(a.compare_exchange_strong(
        expected, other, o, velk::atomic::detail::failure_for(o)));
    EXPECT_EQ(expected, start);
    EXPECT_EQ(a.load(atomic::Relaxed), other);

    // The weak form may fail spuriously, never wrongly: it either stores
    // with `expected` untouched or leaves both as they were.
    expected = start;
    EXPECT_FALSE(a.compare_exchange_weak(expected, 9, o));
    EXPECT_EQ(expected, other);
    EXPECT_EQ(a.load(atomic::Relaxed), other);
    int attempts = 0;
    while (!a.compare_exchange_weak(expected, start, o)) {
      ASSERT_EQ(expected, other);
      ASSERT_LT(++attempts, 1000);
    }
    EXPECT_EQ(a.load(atomic::Relaxed), start);
  }
}

TYPED_TEST(AtomicInteger, ArithmeticReturnsThePreviousValueAndWraps) {
  using T = TypeParam;
  const T hi = std::numeric_limits<T>::max();
  const T lo = std::numeric_limits<T>::min();
  for (Ordering o : RMW_ORDERS) {
    Atomic<T> a{static_cast<T>(40)};
    EXPECT_EQ(a.fetch_add(2, o), 40);
    EXPECT_EQ(a.fetch_sub(50, o), 42);
    EXPECT_EQ(a.load(atomic::Relaxed), static_cast<T>(42 - 50));

    a.store(hi, atomic::Relaxed);
    EXPECT_EQ(a.fetch_add(1, o), hi);
    EXPECT_EQ(a.load(atomic::Relaxed), lo);
    EXPECT_EQ(a.fetch_sub(1, o), lo);
    EXPECT_EQ(a.load(atomic::Relaxed), hi);
  }
}

TYPED_TEST(AtomicInteger, BitwiseReturnsThePreviousValue) {
  using T = TypeParam;
  const T p = pattern<T>();
  const T mask = static_cast<T>(static_cast<uint64_t>(0x0FF0'F00F'00FF'FF00u));
  for (Ordering o : RMW_ORDERS) {
    Atomic<T> a{p};
    EXPECT_EQ(a.fetch_and(mask, o), p);
    EXPECT_EQ(a.fetch_or(mask, o), static_cast<T>(p & mask));
    EXPECT_EQ(a.fetch_xor(p, o), static_cast<T>((p & mask) | mask));
    EXPECT_EQ(a.load(atomic::Relaxed), static_cast<T>(mask ^ p));
  }
}

// --- bool, pointers and plain values ----------------------------------------

TEST(Atomic, BoolExchangesAndCompares) {
  for (Ordering o : RMW_ORDERS) {
    Atomic<bool> flag{false};
    EXPECT_FALSE(flag.exchange(true, o));
    EXPECT_TRUE(flag.exchange(false, o));
    EXPECT_FALSE(flag.load(atomic::Relaxed));
    bool expected = true;
    EXPECT_FALSE(flag.compare_exchange_strong(expected, true, o));
    EXPECT_FALSE(expected);
    EXPECT_TRUE(flag.compare_exchange_strong(expected, true, o));
    EXPECT_TRUE(flag.load(atomic::Relaxed));
  }
}

int first_hook() { return 1; }
int second_hook() { return 2; }

TEST(Atomic, PointersAndFunctionPointersSwapWhole) {
  int cells[2] = {10, 20};
  Atomic<int *> p{cells};
  EXPECT_EQ(p.exchange(cells + 1, atomic::AcqRel), cells);
  int *expected = cells;
  EXPECT_FALSE(p.compare_exchange_strong(expected, nullptr, atomic::AcqRel));
  EXPECT_EQ(expected, cells + 1);
  EXPECT_TRUE(p.compare_exchange_strong(expected, nullptr, atomic::AcqRel));
  EXPECT_EQ(p.load(atomic::Acquire), nullptr);

  using Hook = int (*)();
  Atomic<Hook> hook{nullptr};
  hook.store(first_hook, atomic::Release);
  EXPECT_EQ(hook.exchange(second_hook, atomic::AcqRel)(), 1);
  EXPECT_EQ(hook.load(atomic::Acquire)(), 2);
}

TEST(Atomic, PlainValuesCompareByTheirBytes) {
  Atomic<Pair> pair{Pair{1, 2}};
  Pair expected{1, 3};
  EXPECT_FALSE(
      pair.compare_exchange_strong(expected, Pair{5, 6}, atomic::SeqCst));
  EXPECT_EQ(expected.lo, 1);
  EXPECT_EQ(expected.hi, 2);
  EXPECT_TRUE(
      pair.compare_exchange_strong(expected, Pair{5, 6}, atomic::SeqCst));
  Pair now = pair.load(atomic::Relaxed);
  EXPECT_EQ(now.lo, 5);
  EXPECT_EQ(now.hi, 6);

  Bytes8 first{}, second{};
  std::memset(first.b, 0x11, sizeof first.b);
  std::memset(second.b, 0xEE, sizeof second.b);
  Atomic<Bytes8> bytes{first};
  Bytes8 old = bytes.exchange(second, atomic::AcqRel);
  EXPECT_EQ(std::memcmp(old.b, first.b, sizeof old.b), 0);
  Bytes8 got = bytes.load(atomic::Acquire);
  EXPECT_EQ(std::memcmp(got.b, second.b, sizeof got.b), 0);
}

TEST(Atomic, AsPtrIsTheValuesAddress) {
  Atomic<uint32_t> word{0x1234'5678u};
  const void *as_object = &word;
  EXPECT_EQ(static_cast<const void *>(word.as_ptr()), as_object);
  EXPECT_EQ(*word.as_ptr(), 0x1234'5678u);
}

// --- contention -------------------------------------------------------------

constexpr int THREADS = 4;
constexpr int ROUNDS = 20000;

// Read-modify-writes from several threads lose no update: a fetch_add made
// of a separate load and store, or a compare-exchange that stored on a
// mismatch, would come out short.
TEST(Atomic, ReadModifyWritesLoseNoUpdateUnderContention) {
  Atomic<uint64_t> added{0};
  Atomic<uint32_t> swapped{0};
  Atomic<uint16_t> toggled{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < ROUNDS; ++i) {
        added.fetch_add(3, atomic::Relaxed);
        uint32_t seen = swapped.load(atomic::Relaxed);
        while (!swapped.compare_exchange_weak(seen, seen + 1, atomic::AcqRel,
                                              atomic::Relaxed)) {
        }
        // Each thread flips its own bit; an even number of flips leaves
        // it clear, whatever the others do to theirs.
        toggled.fetch_xor(static_cast<uint16_t>(1u << t), atomic::AcqRel);
      }
    });
  for (std::thread &th : threads)
    th.join();
  EXPECT_EQ(added.load(atomic::Relaxed), 3u * THREADS * ROUNDS);
  EXPECT_EQ(swapped.load(atomic::Relaxed),
            static_cast<uint32_t>(THREADS) * static_cast<uint32_t>(ROUNDS));
  EXPECT_EQ(toggled.load(atomic::Relaxed), 0u);
}

// The last of the owners that each drop one reference sees the count reach
// zero exactly once, and after acquire_released sees every owner's write.
TEST(Atomic, LastReleaseSeesEveryOwnersWrite) {
  for (int trial = 0; trial < 50; ++trial) {
    Atomic<uint32_t> refs{THREADS};
    int written[THREADS] = {};
    Atomic<int> last_owners{0};
    int seen_sum = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
      threads.emplace_back([&, t] {
        written[t] = t + 1;
        if (refs.fetch_sub(1, atomic::Release) != 1)
          return;
        velk::atomic::acquire_released(refs);
        last_owners.fetch_add(1, atomic::Relaxed);
        for (int v : written)
          seen_sum += v;
      });
    for (std::thread &th : threads)
      th.join();
    ASSERT_EQ(last_owners.load(atomic::Relaxed), 1) << "trial " << trial;
    ASSERT_EQ(seen_sum, THREADS * (THREADS + 1) / 2) << "trial " << trial;
  }
}

TEST(Atomic, FencesOrderAPublication) {
#if VELK_HAVE_THREAD_SANITIZER
  // The sanitizer does not model fences: it would report the payload's
  // accesses as a race although the fences order them.
  GTEST_SKIP() << "fences are invisible to the thread sanitizer";
#endif
  int payload = 0;
  Atomic<bool> ready{false};
  std::thread reader([&] {
    while (!ready.load(atomic::Relaxed)) {
    }
    velk::atomic::fence(atomic::Acquire);
    EXPECT_EQ(payload, 42);
  });
  payload = 42;
  velk::atomic::fence(atomic::Release);
  ready.store(true, atomic::Relaxed);
  reader.join();
  // A compiler fence has no instruction to observe; it must still compile
  // for every ordering.
  for (Ordering o : RMW_ORDERS)
    velk::atomic::compiler_fence(o);
}

} // namespace
