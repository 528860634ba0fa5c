// Stable and unstable sorting of element views: agreement with
// std::stable_sort and std::sort over input patterns and lengths, stability,
// element counts, comparison counts on presorted input, and the pieces of the
// two algorithms (small sorts, merges, pivots, heapsort) against brute force.
#include "alloc/src/slice/sort.h"
#include "core/src/slice/sort/shared/existing_run.h"
#include "core/src/slice/sort/shared/reverse.h"
#include "tests/support/sort_patterns.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using velk::Slice;
using velk::usize;
using velk_test::sort_patterns::Pattern;
using velk_test::sort_patterns::PATTERNS;

namespace sort = velk::core::slice::sort;

// A key and the element's input position, compared by key only, so that
// the position shows stability. N bytes in all.
template <usize N> struct Record {
  uint32_t key;
  uint32_t index;
  unsigned char pad[N - 8];
  friend bool operator<(const Record &a, const Record &b) {
    return a.key < b.key;
  }
};
template <> struct Record<8> {
  uint32_t key;
  uint32_t index;
  friend bool operator<(const Record &a, const Record &b) {
    return a.key < b.key;
  }
};

template <class R> std::vector<R> records(const std::vector<uint32_t> &keys) {
  std::vector<R> out(keys.size());
  for (usize i = 0; i < keys.size(); ++i) {
    out[i] = R{};
    out[i].key = keys[i];
    out[i].index = static_cast<uint32_t>(i);
  }
  return out;
}

template <class R> std::vector<uint64_t> flat(const std::vector<R> &v) {
  std::vector<uint64_t> out;
  for (const R &r : v)
    out.push_back((uint64_t{r.key} << 32) | r.index);
  return out;
}

// The lengths: all of 0..64, then a spread up to 10^6 for the small
// records; fewer for larger records and under emulation and sanitizers,
// which run the same code many times slower.
std::vector<usize> lengths(usize record_size) {
  const bool slow = VELK_TEST_UNDER_EMULATOR || VELK_TEST_UNDER_SANITIZER;
  std::vector<usize> out;
  for (usize n = 0; n <= 64; ++n)
    out.push_back(n);
  for (usize n : {65, 100, 127, 128, 129, 200, 257, 500, 1000, 4096, 4097})
    out.push_back(n);
  if (slow)
    return out;
  out.push_back(10000);
  if (record_size <= 32)
    out.push_back(65536);
  if (record_size <= 16) {
    out.push_back(300000);
    out.push_back(1000000);
  }
  return out;
}

template <class R> class SortAgreesWithStd : public testing::Test {};
using RecordTypes =
    testing::Types<Record<8>, Record<16>, Record<24>, Record<32>, Record<100>>;
TYPED_TEST_SUITE(SortAgreesWithStd, RecordTypes);

TYPED_TEST(SortAgreesWithStd, Stable) {
  using R = TypeParam;
  for (const Pattern &p : PATTERNS) {
    for (usize n : lengths(sizeof(R))) {
      const uint32_t seed = static_cast<uint32_t>(n * 31 + 7);
      SCOPED_TRACE(std::string(p.name) + " n=" + std::to_string(n) +
                   " seed=" + std::to_string(seed));
      std::vector<R> v = records<R>(p.make(n, seed));
      std::vector<R> want = v;
      std::stable_sort(want.begin(), want.end());
      velk::sort(Slice<R>(v.data(), v.size()));
      ASSERT_EQ(flat(v), flat(want));
    }
  }
}

TYPED_TEST(SortAgreesWithStd, Unstable) {
  using R = TypeParam;
  for (const Pattern &p : PATTERNS) {
    for (usize n : lengths(sizeof(R))) {
      const uint32_t seed = static_cast<uint32_t>(n * 17 + 3);
      SCOPED_TRACE(std::string(p.name) + " n=" + std::to_string(n) +
                   " seed=" + std::to_string(seed));
      std::vector<R> v = records<R>(p.make(n, seed));
      std::vector<R> want = v;
      std::stable_sort(want.begin(), want.end());
      velk::sort_unstable(Slice<R>(v.data(), v.size()));
      // The same keys in order, and each input position exactly once.
      std::vector<uint32_t> got_keys, want_keys, got_index;
      for (usize i = 0; i < n; ++i) {
        got_keys.push_back(v[i].key);
        want_keys.push_back(want[i].key);
        got_index.push_back(v[i].index);
      }
      ASSERT_EQ(got_keys, want_keys);
      std::sort(got_index.begin(), got_index.end());
      for (usize i = 0; i < n; ++i)
        ASSERT_EQ(got_index[i], i);
    }
  }
}

TEST(Sort, ComparisonAndKeyForms) {
  std::mt19937 rng(5);
  std::vector<int64_t> base(3000);
  for (int64_t &x : base)
    x = static_cast<int64_t>(rng() % 500) - 250;
  std::vector<int64_t> want = base;
  std::stable_sort(want.begin(), want.end(), std::greater<>());
  std::vector<int64_t> by_less = base, by_order = base, by_key = base;
  velk::sort_by(Slice<int64_t>(by_less.data(), by_less.size()),
                [](int64_t a, int64_t b) { return a > b; });
  velk::sort_by(Slice<int64_t>(by_order.data(), by_order.size()),
                [](int64_t a, int64_t b) { return b <=> a; });
  velk::sort_by_key(Slice<int64_t>(by_key.data(), by_key.size()),
                    [](int64_t a) { return -a; });
  EXPECT_EQ(by_less, want);
  EXPECT_EQ(by_order, want);
  EXPECT_EQ(by_key, want);

  std::vector<int64_t> u1 = base, u2 = base, u3 = base;
  velk::sort_unstable_by(Slice<int64_t>(u1.data(), u1.size()),
                         [](int64_t a, int64_t b) { return a > b; });
  velk::sort_unstable_by(Slice<int64_t>(u2.data(), u2.size()),
                         [](int64_t a, int64_t b) { return b <=> a; });
  velk::sort_unstable_by_key(Slice<int64_t>(u3.data(), u3.size()),
                             [](int64_t a) { return -a; });
  EXPECT_EQ(u1, want);
  EXPECT_EQ(u2, want);
  EXPECT_EQ(u3, want);
}

// A type with a pointer into itself cannot move by bytes; the sorts go
// through pointers and then move each element with its move constructor.
class SelfPointing {
public:
  explicit SelfPointing(int v) : value(v), self(this) { ++live; }
  SelfPointing(SelfPointing &&o) noexcept : value(o.value), self(this) {
    o.check();
    ++live;
    ++moves;
  }
  SelfPointing(const SelfPointing &) = delete;
  ~SelfPointing() {
    check();
    self = nullptr;
    --live;
  }
  void check() const {
    if (self != this)
      ++corrupt;
  }
  int get() const {
    check();
    return value;
  }
  static inline long live = 0, moves = 0, corrupt = 0;

private:
  int value;
  SelfPointing *self;
};
static_assert(!velk::TriviallyRelocatable<SelfPointing>);

TEST(Sort, ElementsThatMoveByConstructorMoveBoundedTimes) {
  for (usize n : {0, 1, 2, 20, 21, 64, 65, 1000, 20000}) {
    for (bool stable : {true, false}) {
      SCOPED_TRACE("n=" + std::to_string(n) +
                   (stable ? " stable" : " unstable"));
      std::mt19937 rng(static_cast<uint32_t>(n));
      std::vector<int> keys(n);
      for (int &k : keys)
        k = static_cast<int>(rng() % (n / 2 + 1));
      SelfPointing::live = SelfPointing::moves = SelfPointing::corrupt = 0;
      {
        // Storage that the std::vector never moves: reserved up front.
        std::vector<SelfPointing> v;
        v.reserve(n);
        for (int k : keys)
          v.emplace_back(k);
        SelfPointing::moves = 0;
        auto less = [](const SelfPointing &a, const SelfPointing &b) {
          return a.get() < b.get();
        };
        Slice<SelfPointing> s(v.data(), v.size());
        if (stable)
          velk::sort_by(s, less);
        else
          velk::sort_unstable_by(s, less);
        std::vector<int> got, want = keys;
        for (const SelfPointing &e : v)
          got.push_back(e.get());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        // A cycle of length c takes c + 1 moves; no cycle is shorter than 2.
        EXPECT_LE(SelfPointing::moves, static_cast<long>(n + n / 2));
        EXPECT_EQ(SelfPointing::live, static_cast<long>(n));
      }
      EXPECT_EQ(SelfPointing::live, 0);
      EXPECT_EQ(SelfPointing::corrupt, 0);
    }
  }
}

TEST(Sort, StableThroughPointersKeepsEqualElementsInOrder) {
  std::mt19937 rng(9);
  std::vector<std::string> v(5000);
  for (std::string &s : v)
    s = std::string(1 + rng() % 3, static_cast<char>('a' + rng() % 3)) +
        std::string(20, 'x') + std::to_string(rng() % 1000);
  // Ordered by the first letter only: the rest shows the order kept.
  auto first_letter = [](const std::string &a, const std::string &b) {
    return a[0] < b[0];
  };
  std::vector<std::string> want = v;
  std::stable_sort(want.begin(), want.end(), first_letter);
  velk::sort_by(Slice<std::string>(v.data(), v.size()), first_letter);
  EXPECT_EQ(v, want);
}

// Comparison counts that show the run detection: a sorted or strictly
// descending input costs n - 1 comparisons; one with equal neighbours in
// descending order is not one descending run (reversing it would break
// stability) and costs more.
TEST(Sort, PresortedInputIsOnePass) {
  const usize n = 10000;
  struct Case {
    const char *name;
    std::vector<uint32_t> keys;
    bool one_pass;
  };
  std::vector<uint32_t> asc(n), desc(n), desc_pairs(n);
  for (usize i = 0; i < n; ++i) {
    asc[i] = static_cast<uint32_t>(i);
    desc[i] = static_cast<uint32_t>(n - i);
    desc_pairs[i] = static_cast<uint32_t>((n - i) / 2);
  }
  const Case cases[] = {{"ascending", asc, true},
                        {"strictly descending", desc, true},
                        {"descending with ties", desc_pairs, false}};
  for (const Case &c : cases) {
    for (bool stable : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (stable ? " stable" : " unstable"));
      std::vector<Record<8>> v = records<Record<8>>(c.keys);
      std::vector<Record<8>> want = v;
      std::stable_sort(want.begin(), want.end());
      usize calls = 0;
      auto less = [&](const Record<8> &a, const Record<8> &b) {
        ++calls;
        return a.key < b.key;
      };
      Slice<Record<8>> s(v.data(), v.size());
      if (stable) {
        velk::sort_by(s, less);
        EXPECT_EQ(flat(v), flat(want));
      } else {
        velk::sort_unstable_by(s, less);
        for (usize i = 0; i < n; ++i)
          ASSERT_EQ(v[i].key, want[i].key);
      }
      if (c.one_pass)
        EXPECT_EQ(calls, n - 1);
      else
        EXPECT_GT(calls, n);
    }
  }
}

// With only a few distinct values the ancestor-pivot rule takes each value
// out in one partition, so the comparisons grow with n times the number of
// values rather than with n log n.
TEST(Sort, FewDistinctValuesTakeLinearComparisons) {
  const usize n = 1 << 17;
  std::mt19937 rng(11);
  std::vector<uint32_t> keys(n);
  for (uint32_t &k : keys)
    k = rng() % 2;
  for (bool stable : {true, false}) {
    SCOPED_TRACE(stable ? "stable" : "unstable");
    std::vector<Record<8>> v = records<Record<8>>(keys);
    usize calls = 0;
    auto less = [&](const Record<8> &a, const Record<8> &b) {
      ++calls;
      return a.key < b.key;
    };
    Slice<Record<8>> s(v.data(), v.size());
    if (stable)
      velk::sort_by(s, less);
    else
      velk::sort_unstable_by(s, less);
    for (usize i = 1; i < n; ++i)
      ASSERT_LE(v[i - 1].key, v[i].key);
    EXPECT_LT(calls, 6 * n);
  }
}

TEST(SortPieces, Sqrt) {
  struct Case {
    usize n, want;
  };
  constexpr Case CASES[] = {
      {4097, 64}, {1 << 20, 1024}, {10000, 103}, {1000000, 1000}, {5000, 71}};
  for (const Case &c : CASES)
    EXPECT_EQ(sort::stable::drift::sqrt_approx(c.n), c.want) << c.n;
}

TEST(SortPieces, ScratchLength) {
  struct Case {
    usize len, size, want;
  };
  constexpr Case CASES[] = {
      {0, 16, 48},           {21, 16, 48},           {100, 16, 100},
      {1000000, 16, 500000}, {1000000, 24, 500000},  {400000, 32, 250000},
      {200000, 32, 200000},  {10000000, 8, 5000000},
  };
  for (const Case &c : CASES)
    EXPECT_EQ(sort::stable::scratch_len(c.len, c.size), c.want)
        << c.len << " x " << c.size;
}

// Every 4-tuple over {0,1,2,3}: sort4_stable sorts it stably with five
// comparisons.
TEST(SortPieces, Sort4StableOnEveryTuple) {
  for (int code = 0; code < 256; ++code) {
    Record<8> in[4], out[4];
    for (int i = 0; i < 4; ++i)
      in[i] = {static_cast<uint32_t>((code >> (2 * i)) & 3),
               static_cast<uint32_t>(i)};
    std::vector<Record<8>> want(in, in + 4);
    std::stable_sort(want.begin(), want.end());
    int calls = 0;
    auto less = [&](const Record<8> &a, const Record<8> &b) {
      ++calls;
      return a < b;
    };
    sort::shared::smallsort::sort4_stable(in, out, less);
    EXPECT_EQ(flat(std::vector<Record<8>>(out, out + 4)), flat(want)) << code;
    EXPECT_EQ(calls, 5);
  }
}

// Every 8-tuple over {0,1,2} (6561 of them) through sort8_stable, and every
// length up to 32 of the general small sort on random keys.
TEST(SortPieces, SmallSortsAgainstStableSort) {
  for (int code = 0; code < 6561; ++code) {
    Record<8> in[8], out[8], tmp[8];
    int c = code;
    for (int i = 0; i < 8; ++i, c /= 3)
      in[i] = {static_cast<uint32_t>(c % 3), static_cast<uint32_t>(i)};
    std::vector<Record<8>> want(in, in + 8);
    std::stable_sort(want.begin(), want.end());
    auto less = [](const Record<8> &a, const Record<8> &b) { return a < b; };
    sort::shared::smallsort::sort8_stable(in, out, tmp, less);
    ASSERT_EQ(flat(std::vector<Record<8>>(out, out + 8)), flat(want)) << code;
  }
  std::mt19937 rng(3);
  for (usize n = 0; n <= 32; ++n) {
    for (int round = 0; round < 50; ++round) {
      std::vector<uint32_t> keys(n);
      for (uint32_t &k : keys)
        k = rng() % 5;
      for (int kind = 0; kind < 2; ++kind) {
        // 8-byte records take the 8-element networks, 24-byte ones the
        // 4-element ones.
        auto check = [&](auto proto) {
          using R = decltype(proto);
          std::vector<R> v = records<R>(keys);
          std::vector<R> want = v;
          std::stable_sort(want.begin(), want.end());
          std::vector<R> scratch(n + 16);
          auto less = [](const R &a, const R &b) { return a < b; };
          sort::shared::smallsort::small_sort_general_with_scratch(
              v.data(), n, scratch.data(), less);
          ASSERT_EQ(flat(v), flat(want)) << n;
        };
        if (kind == 0)
          check(Record<8>{});
        else
          check(Record<24>{});
      }
    }
  }
}

TEST(SortPieces, MergeAgainstStableSort) {
  std::mt19937 rng(4);
  for (usize len : {2, 3, 10, 33, 100}) {
    for (usize mid = 1; mid < len; ++mid) {
      std::vector<uint32_t> keys(len);
      for (uint32_t &k : keys)
        k = rng() % 7;
      std::vector<Record<8>> v = records<Record<8>>(keys);
      auto less = [](const Record<8> &a, const Record<8> &b) { return a < b; };
      std::stable_sort(v.begin(), v.begin() + static_cast<long>(mid), less);
      std::stable_sort(v.begin() + static_cast<long>(mid), v.end(), less);
      std::vector<Record<8>> want = v;
      std::stable_sort(want.begin(), want.end(), less);
      std::vector<Record<8>> scratch(len);
      sort::stable::merge(v.data(), len, scratch.data(), len, mid, less);
      ASSERT_EQ(flat(v), flat(want)) << len << " " << mid;
    }
  }
}

TEST(SortPieces, HeapsortAndPartition) {
  std::mt19937 rng(6);
  for (usize n : {0, 1, 2, 3, 7, 8, 100, 1001}) {
    std::vector<uint64_t> v(n);
    for (uint64_t &x : v)
      x = rng() % 50;
    std::vector<uint64_t> want = v;
    std::sort(want.begin(), want.end());
    auto less = [](uint64_t a, uint64_t b) { return a < b; };
    std::vector<uint64_t> h = v;
    sort::unstable::heapsort::heapsort(h.data(), n, less);
    EXPECT_EQ(h, want) << n;
    if (n == 0)
      continue;
    for (usize pivot_pos : {usize{0}, n / 2, n - 1}) {
      std::vector<uint64_t> p = v;
      const uint64_t pivot = p[pivot_pos];
      sort::unstable::quicksort::LessThanPivot pred;
      const usize mid = sort::unstable::quicksort::partition(
          p.data(), n, pivot_pos, pred, less);
      EXPECT_EQ(p[mid], pivot);
      for (usize i = 0; i < mid; ++i)
        EXPECT_LT(p[i], pivot);
      for (usize i = mid + 1; i < n; ++i)
        EXPECT_GE(p[i], pivot);
      std::sort(p.begin(), p.end());
      EXPECT_EQ(p, want);
    }
  }
}

// The run at the start ends at the first pair that breaks it, in either
// direction and at every position around the four-pair steps, after exactly
// one comparison per pair up to and including the breaking one.
TEST(SortPieces, ExistingRunEndsAtFirstBreak) {
  for (usize len = 2; len <= 23; ++len) {
    for (usize brk = 2; brk <= len; ++brk) {
      for (bool descending : {false, true}) {
        SCOPED_TRACE("len=" + std::to_string(len) +
                     " break=" + std::to_string(brk) +
                     (descending ? " descending" : " ascending"));
        // Strictly monotonic up to brk, then the direction turns (brk ==
        // len: no break). Ascending runs also carry equal neighbours.
        std::vector<int> v(len);
        for (usize i = 0; i < len; ++i) {
          const int step =
              descending ? -static_cast<int>(i) : static_cast<int>(i / 2);
          v[i] = i < brk ? step : v[brk - 1] + (descending ? 5 : -5);
        }
        usize calls = 0;
        auto less = [&](const int &a, const int &b) {
          ++calls;
          return a < b;
        };
        const sort::shared::ExistingRun run =
            sort::shared::find_existing_run(v.data(), len, less);
        EXPECT_EQ(run.len, brk);
        EXPECT_EQ(run.descending, descending);
        EXPECT_EQ(calls, brk < len ? brk : len - 1);
      }
    }
  }
}

// Reversal of elements of every width the vector path takes and of wider
// ones, at every length up to past a few vector steps from both ends.
template <class E> class Reverse : public testing::Test {};
using ReverseTypes = testing::Types<uint8_t, uint16_t, uint32_t, uint64_t,
                                    Record<16>, Record<24>>;
TYPED_TEST_SUITE(Reverse, ReverseTypes);

TYPED_TEST(Reverse, AgreesWithStdReverse) {
  using E = TypeParam;
  std::vector<usize> lens;
  for (usize n = 0; n <= 80; ++n)
    lens.push_back(n);
  for (usize n : {1000, 1001, 1023})
    lens.push_back(n);
  for (usize n : lens) {
    std::vector<E> v(n);
    for (usize i = 0; i < n; ++i) {
      if constexpr (std::is_integral_v<E>)
        v[i] = static_cast<E>(i * 0x0101010101010101u + 1);
      else
        v[i] = records<E>({static_cast<uint32_t>(i)})[0];
    }
    std::vector<E> want = v;
    std::reverse(want.begin(), want.end());
    sort::reverse(v.data(), n);
    if constexpr (std::is_integral_v<E>)
      ASSERT_EQ(v, want) << n;
    else
      ASSERT_EQ(flat(v), flat(want)) << n;
  }
}

TEST(SortPieces, MedianOfThree) {
  // Every order of three values, ties included: the chosen one is a median.
  for (int code = 0; code < 27; ++code) {
    const int vals[3] = {code % 3, code / 3 % 3, code / 9};
    auto less = [](const int &a, const int &b) { return a < b; };
    const int *m = sort::shared::pivot::median3(vals, vals + 1, vals + 2, less);
    std::vector<int> s(vals, vals + 3);
    std::sort(s.begin(), s.end());
    EXPECT_EQ(*m, s[1]) << code;
  }
}

} // namespace
