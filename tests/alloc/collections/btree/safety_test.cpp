// BTreeMap element safety: with the n-th comparison, construction or user
// callback failing (a C++ exception or a panic), for every n, each
// operation leaves a valid tree holding either the pairs before or after
// it, and no instance leaks or is used after its end. Keys and values move
// by their move constructors only and check that they are at their own
// address, so a byte move of them would be caught. A comparison that is no
// order at all never breaks the tree either.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/alloc/collections/btree/inspect.h"
#include "tests/support/element_safety.h"
#include "velk/collections.h"

namespace {

using velk::BTreeMap;
using velk::alloc::collections::btree::Bound;
using velk::alloc::collections::btree::Inspect;
using velk_test::element_safety::FailWithPanics;
using velk_test::element_safety::Report;
using velk_test::element_safety::sweep;
using E = velk_test::throwing::MoveOnlyRelocation;
namespace throwing = velk_test::throwing;

struct Key {
  E e;
  explicit Key(int v) : e(v) {}
  friend auto operator<=>(const Key &a, const Key &b) {
    throwing::tick(throwing::COMPARE);
    return a.e.get() <=> b.e.get();
  }
  friend bool operator==(const Key &a, const Key &b) { return (a <=> b) == 0; }
};
static_assert(!velk::TriviallyRelocatable<Key>);

using Map = BTreeMap<Key, E>;

// Keys 0, 2, 4, ... below 2 * n, each with its key times ten; deep enough
// for splits and merges of internal nodes.
Map make_map(int n) {
  throwing::disarm();
  Map m;
  for (int i = 0; i < n; ++i)
    static_cast<void>(m.insert(Key(2 * i), E(20 * i)));
  return m;
}

std::vector<int> pairs_of(const Map &m) {
  std::vector<int> out;
  auto it = m.iter();
  while (auto kv = it.next()) {
    out.push_back(kv->key.e.get());
    out.push_back(kv->value.get());
  }
  return out;
}

// A check for `sweep`: a valid tree holding `before` if the operation
// failed, else `after`.
auto expect(std::vector<int> before, std::vector<int> after) {
  return [before, after](const Map &m, bool threw) -> std::string {
    throwing::disarm();
    std::string fault = Inspect::check(m);
    if (!fault.empty())
      return fault;
    if (pairs_of(m) != (threw ? before : after))
      return threw ? "pairs changed by a failed operation"
                   : "wrong pairs after the operation";
    return "";
  };
}

// A check for operations that may stop part-way (retain, consuming): a valid
// tree whose pairs are a subsequence of `before` containing `after`.
auto expect_between(std::vector<int> before, std::vector<int> after) {
  return [before, after](const Map &m, bool) -> std::string {
    throwing::disarm();
    std::string fault = Inspect::check(m);
    if (!fault.empty())
      return fault;
    std::vector<int> got = pairs_of(m);
    size_t j = 0, k = 0;
    for (size_t i = 0; i + 1 < before.size() && j < got.size(); i += 2) {
      bool kept = before[i] == got[j] && before[i + 1] == got[j + 1];
      bool must = k < after.size() && after[k] == before[i];
      if (must && !kept)
        return "a pair that must stay is gone";
      if (kept)
        j += 2;
      if (must)
        k += 2;
    }
    return j == got.size() ? "" : "pairs out of order or foreign";
  };
}

std::vector<int> with(std::vector<int> v, int key, int value) {
  size_t i = 0;
  while (i < v.size() && v[i] < key)
    i += 2;
  if (i < v.size() && v[i] == key) {
    v[i + 1] = value;
  } else {
    v.insert(v.begin() + long(i), value);
    v.insert(v.begin() + long(i), key);
  }
  return v;
}
std::vector<int> without(std::vector<int> v, int key) {
  for (size_t i = 0; i < v.size(); i += 2)
    if (v[i] == key) {
      v.erase(v.begin() + long(i), v.begin() + long(i) + 2);
      break;
    }
  return v;
}

std::vector<Report> run_all() {
  const int n = 150;
  const std::vector<int> base = pairs_of(make_map(n));
  std::vector<Report> out;
  auto make = [] { return make_map(n); };
  out.push_back(sweep(
      "insert new", make,
      [](Map &m) { static_cast<void>(m.insert(Key(41), E(7))); },
      expect(base, with(base, 41, 7))));
  out.push_back(sweep(
      "insert existing", make,
      [](Map &m) { static_cast<void>(m.insert(Key(40), E(7))); },
      expect(base, with(base, 40, 7))));
  out.push_back(sweep(
      "remove", make, [](Map &m) { static_cast<void>(m.remove(Key(100))); },
      expect(base, without(base, 100))));
  out.push_back(sweep(
      "entry or_insert_with", make,
      [](Map &m) { m.entry(Key(77)).or_insert_with([] { return E(5); }); },
      expect(base, with(base, 77, 5))));
  out.push_back(sweep(
      "pop first and last", make,
      [](Map &m) {
        static_cast<void>(m.pop_first());
        static_cast<void>(m.pop_last());
      },
      expect_between(base, without(without(base, 0), 2 * (n - 1)))));
  out.push_back(sweep(
      "range", make,
      [](Map &m) {
        Key lo(31), hi(200);
        auto it = m.range(Bound<Key>::included(lo), Bound<Key>::excluded(hi));
        while (it.next().is_some()) {
        }
      },
      expect(base, base)));
  std::vector<int> odd_tens;
  for (size_t i = 0; i < base.size(); i += 2)
    if (base[i] % 4 != 0) {
      odd_tens.push_back(base[i]);
      odd_tens.push_back(base[i + 1]);
    }
  out.push_back(sweep(
      "retain", make,
      [](Map &m) {
        m.retain([](const Key &k, E &) {
          throwing::tick(throwing::COMPARE);
          return k.e.get() % 4 != 0;
        });
      },
      expect_between(base, odd_tens)));
  out.push_back(sweep(
      "consume", make,
      [](Map &m) {
        auto it = static_cast<Map &&>(m).into_iter();
        while (auto kv = it.next())
          throwing::tick(throwing::COMPARE);
      },
      expect_between(base, {})));
  return out;
}

TEST(BTreeMapElementSafety, EveryFailurePointLeavesAValidTree) {
  for (const Report &r : run_all()) {
    EXPECT_TRUE(r.ok()) << r.line();
    // Every operation but popping (which runs no element code that can
    // fail) compares or calls back: the sweep reached failures.
    if (r.name != "pop first and last") {
      EXPECT_GT(r.failure_points, 0) << r.line();
    }
  }
}

TEST(BTreeMapElementSafety, EveryPanicPointLeavesAValidTree) {
  FailWithPanics panics;
  for (const Report &r : run_all()) {
    EXPECT_TRUE(r.ok()) << r.line();
    // Every operation but popping (which runs no element code that can
    // fail) compares or calls back: the sweep reached failures.
    if (r.name != "pop first and last") {
      EXPECT_GT(r.failure_points, 0) << r.line();
    }
  }
}

// A comparison with random answers: lookups may miss, but the tree stays
// valid in shape, every pair stays reachable and nothing leaks.
struct Chaos {
  E e;
  static inline std::mt19937 rng{7};
  explicit Chaos(int v) : e(v) {}
  friend auto operator<=>(const Chaos &, const Chaos &) {
    return static_cast<int>(rng() % 3) - 1 <=> 0;
  }
};

TEST(BTreeMapElementSafety, InconsistentOrderNeverBreaksTheTree) {
  const long live_before = throwing::state.live;
  const long corrupt_before = throwing::state.corrupt;
  {
    BTreeMap<Chaos, E> m;
    for (int i = 0; i < 3000; ++i) {
      static_cast<void>(m.insert(Chaos(i), E(i)));
      if (i % 3 == 0)
        static_cast<void>(m.remove(Chaos(i / 2)));
      if (i % 7 == 0)
        static_cast<void>(m.pop_first());
      if (i % 500 == 0) {
        Chaos lo(0), hi(1);
        auto it = m.range(
            velk::alloc::collections::btree::Bound<Chaos>::unbounded(),
            velk::alloc::collections::btree::Bound<Chaos>::included(hi));
        while (it.next().is_some()) {
        }
      }
      ASSERT_EQ(Inspect::check(m, false), "") << i;
    }
    size_t seen = 0;
    auto it = m.iter();
    while (it.next().is_some())
      ++seen;
    EXPECT_EQ(seen, m.len());
    EXPECT_EQ(throwing::state.live - live_before, long(2 * m.len()));
    m.retain([](const Chaos &k, E &) { return k.e.get() % 2 == 0; });
    ASSERT_EQ(Inspect::check(m, false), "");
  }
  EXPECT_EQ(throwing::state.live, live_before);
  EXPECT_EQ(throwing::state.corrupt, corrupt_before);
}

} // namespace
