// BTreeMap: the split and rebalancing rules on small trees, random operation
// sequences against std::map with the tree's invariants checked after every
// step, ranges, over-aligned keys, the Debug form and heterogeneous lookup.
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "alloc/src/string.h"
#include "tests/alloc/collections/btree/inspect.h"
#include "tests/support/fmt_render.h"
#include "velk/collections.h"

namespace {

using velk::BTreeMap;
using velk::u64;
using velk::alloc::collections::btree::Bound;
using velk::alloc::collections::btree::Inspect;

// Drives the tree maps and sets through their public calls and compares the outcome with
// hand-worked node contents or with std::map. The shape tests build small trees with ascending()
// and read nodes through Inspect::root; Inspect::check returns an empty string for a valid tree,
// so comparing it with "" prints the fault on failure. The model test runs one random sequence for
// three key types, which make_key builds from the same integers. Later tests cover ranges,
// alignment, text output, string lookup, append, sets and cursors.
template <class K, class V> std::vector<K> keys_of(const BTreeMap<K, V> &m) {
  std::vector<K> out;
  auto it = m.iter();
  while (auto kv = it.next())
    out.push_back(kv.as_ptr()->key);
  return out;
}

// Reads the pairs of this one node, not those below it. K cannot be deduced from the argument, so
// callers name it.
template <class K> std::vector<K> node_keys(auto *node) {
  std::vector<K> out;
  for (unsigned i = 0; i < node->len; ++i)
    out.push_back(*node->key_at(i));
  return out;
}

// `to` is included when the steps land on it: (0, 400, 2) makes 201 pairs. Values are key * 100,
// which the removal tests rely on.
BTreeMap<u64, u64> ascending(u64 from, u64 to, u64 step = 1) {
  BTreeMap<u64, u64> m;
  for (u64 k = from; k <= to; k += step)
    EXPECT_TRUE(m.insert(k, k * 100).is_none());
  return m;
}

TEST(BTreeMapShape, TwelfthAscendingInsertSplitsAtPairSix) {
  BTreeMap<u64, u64> m = ascending(1, 11);
  // Eleven pairs still fit in a single leaf, so the root has height 0.
  EXPECT_EQ(Inspect::root(m).height, 0u);
  ASSERT_TRUE(m.insert(12, 1200).is_none());
  auto r = Inspect::root(m);
  ASSERT_EQ(r.height, 1u);
  // The full leaf 1..11 splits at index 6, key 7, which moves up; 1..6 stay on the left, and 12
  // joins 8..11 on the right.
  EXPECT_EQ(node_keys<u64>(r.node), std::vector<u64>{7});
  EXPECT_EQ(node_keys<u64>(child(r.node, 0)),
            (std::vector<u64>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(node_keys<u64>(child(r.node, 1)),
            (std::vector<u64>{8, 9, 10, 11, 12}));
  EXPECT_EQ(Inspect::check(m), "");
}

// Which pair a full leaf splits at, and which half takes the new pair, for
// each insertion edge 0..11 of a leaf holding 10, 20, ..., 110.
TEST(BTreeMapShape, SplitRuleForEveryInsertionEdge) {
  struct Case {
    u64 key;
    u64 separator;
  };
  // The pair moving up has index 4 for edges 0 to 4, index 5 for edges 5 and 6, and index 6 from
  // edge 7 on. Either half then ends with 5 or 6 pairs: key 65 leaves 10..50 on the left and 65,
  // 70..110 on the right.
  const Case cases[] = {{5, 50},  {15, 50}, {25, 50},  {35, 50},
                        {45, 50}, {55, 60}, {65, 60},  {75, 70},
                        {85, 70}, {95, 70}, {105, 70}, {115, 70}};
  for (const Case &c : cases) {
    BTreeMap<u64, u64> m = ascending(10, 110, 10);
    ASSERT_TRUE(m.insert(c.key, 0).is_none());
    auto r = Inspect::root(m);
    ASSERT_EQ(r.height, 1u) << c.key;
    EXPECT_EQ(node_keys<u64>(r.node), std::vector<u64>{c.separator}) << c.key;
    EXPECT_EQ(Inspect::check(m), "") << c.key;
  }
}

// The order ignores `tag`, so {17, 1} and {17, 2} are the same key to the map, and the tag tells
// which of the two objects it kept.
struct TaggedKey {
  u64 key;
  int tag;
  friend auto operator<=>(const TaggedKey &a, const TaggedKey &b) {
    return a.key <=> b.key;
  }
};

TEST(BTreeMapInsert, ExistingKeyReturnsOldValueAndKeepsFirstKey) {
  BTreeMap<TaggedKey, int> m;
  for (u64 k = 0; k < 40; ++k)
    ASSERT_TRUE(m.insert({k, 1}, int(k)).is_none());
  velk::Option<int> old = m.insert({17, 2}, 99);
  ASSERT_TRUE(old.is_some());
  EXPECT_EQ(*old, 17);
  EXPECT_EQ(m.len(), 40u);
  // Tag 0 was never inserted; the lookup matches on `key` alone, and the stored key must still
  // show tag 1 beside the new value.
  auto kv = m.get_key_value(TaggedKey{17, 0});
  ASSERT_TRUE(kv.is_some());
  EXPECT_EQ(kv->key.tag, 1);
  EXPECT_EQ(kv->value, 99);
}

TEST(BTreeMapRemove, OnlyPairLeavesEmptyLeafRoot) {
  BTreeMap<u64, u64> m;
  ASSERT_TRUE(m.insert(1, 2).is_none());
  EXPECT_EQ(*m.remove(u64{1}), 2u);
  auto r = Inspect::root(m);
  // Removing the last pair keeps the leaf as an empty root, unlike a new map, so both empty forms
  // have to work in later calls.
  ASSERT_NE(r.node, nullptr);
  EXPECT_EQ(r.height, 0u);
  EXPECT_EQ(r.node->len, 0u);
  EXPECT_TRUE(m.is_empty());
  EXPECT_TRUE(m.remove(u64{1}).is_none());
  EXPECT_EQ(Inspect::check(m), "");
}

TEST(BTreeMapRemove, InternalPairTakesPredecessor) {
  // The split leaves 1..6 under the left of 7 and 8..13 under the right. Removing 7 pulls up 6,
  // the largest key on its left, and that leaf keeps five pairs, so no rebalancing hides the
  // replacement.
  BTreeMap<u64, u64> m = ascending(1, 13);
  ASSERT_EQ(node_keys<u64>(Inspect::root(m).node), std::vector<u64>{7});
  EXPECT_EQ(*m.remove(u64{7}), 700u);
  EXPECT_EQ(node_keys<u64>(Inspect::root(m).node), std::vector<u64>{6});
  EXPECT_EQ(Inspect::check(m), "");
}

TEST(BTreeMapRemove, MergesWhenTheSiblingFitsElseStealsOne) {
  // Left leaf 1..6, right leaf 8..12: the right drops to 4 next to 6.
  BTreeMap<u64, u64> merge = ascending(1, 12);
  // 6 pairs on the left, the separator 7 and the 4 left on the right add up to 11, exactly one
  // full leaf.
  ASSERT_TRUE(merge.remove(u64{12}).is_some());
  auto r = Inspect::root(merge);
  EXPECT_EQ(r.height, 0u); // merged into one leaf; the root collapsed
  EXPECT_EQ(node_keys<u64>(r.node),
            (std::vector<u64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(Inspect::check(merge), "");

  // Left leaf 5, 10..60 (7 pairs), right 80..120: one pair moves over.
  BTreeMap<u64, u64> steal = ascending(10, 120, 10);
  ASSERT_TRUE(steal.insert(5, 0).is_none());
  // Here 7 + 1 + 4 = 12 pairs would not fit in one leaf, so 60 rises to the root and the old
  // separator 70 drops to the front of the right leaf.
  ASSERT_TRUE(steal.remove(u64{120}).is_some());
  r = Inspect::root(steal);
  ASSERT_EQ(r.height, 1u);
  EXPECT_EQ(node_keys<u64>(r.node), std::vector<u64>{60});
  EXPECT_EQ(node_keys<u64>(child(r.node, 0)),
            (std::vector<u64>{5, 10, 20, 30, 40, 50}));
  EXPECT_EQ(node_keys<u64>(child(r.node, 1)),
            (std::vector<u64>{70, 80, 90, 100, 110}));
  EXPECT_EQ(Inspect::check(steal), "");
}

// A deep tree emptied in several orders keeps its invariants throughout,
// through merges of internal nodes (whose children move) and collapses.
TEST(BTreeMapRemove, DeepTreeEmptiedInEveryOrderStaysValid) {
  const u64 n = 3000;
  for (int order = 0; order < 3; ++order) {
    BTreeMap<u64, u64> m = ascending(0, n - 1);
    // With height 3 or more there are internal nodes below the root, so merges above the leaves
    // are reached too.
    ASSERT_GE(Inspect::root(m).height, 3u);
    std::vector<u64> ks(n);
    // The third order is a scattered permutation: 7919 shares no factor with 3000, so i * 7919 % n
    // hits each key once, starting 0, 1919, 838. A repeated key would make the removal below
    // return None.
    for (u64 i = 0; i < n; ++i)
      ks[i] = order == 0 ? i : order == 1 ? n - 1 - i : (i * 7919) % n;
    for (u64 k : ks) {
      ASSERT_EQ(*m.remove(k), k * 100);
      ASSERT_EQ(Inspect::check(m), "") << "order " << order << " key " << k;
    }
    EXPECT_EQ(Inspect::root(m).height, 0u);
  }
}

// A 64-byte key compared by its first field alone, which makes pair moves inside nodes copy far
// more than the compared part.
struct Record {
  u64 key;
  u64 payload[7];
  friend auto operator<=>(const Record &a, const Record &b) {
    return a.key <=> b.key;
  }
  // Needed as well as the ordering: a hand-written <=> does not provide ==, which the model test
  // uses on keys.
  friend bool operator==(const Record &a, const Record &b) {
    return a.key == b.key;
  }
};
static_assert(sizeof(Record) == 64);

template <class K> K make_key(u64 i);
template <> u64 make_key<u64>(u64 i) { return i; }
// Appends 0 to 23 letters, so key lengths vary: 7 becomes "key-7xxxxxxx". The order is that of
// text, not of numbers: the key of 10 sorts before that of 9.
template <> std::string make_key<std::string>(u64 i) {
  return "key-" + std::to_string(i) + std::string(i % 24, 'x');
}
template <> Record make_key<Record>(u64 i) {
  Record r{i, {}};
  for (u64 j = 0; j < 7; ++j)
    r.payload[j] = i * 31 + j;
  return r;
}

template <class K> class BTreeMapModel : public ::testing::Test {};
using KeyTypes = ::testing::Types<u64, std::string, Record>;
TYPED_TEST_SUITE(BTreeMapModel, KeyTypes);

// Checks the tree first, then walks both maps in step. The final next() catches surplus pairs. A
// failed ASSERT returns from this helper only, not from the calling test.
template <class K>
void expect_same(const BTreeMap<K, u64> &m, const std::map<K, u64> &model) {
  ASSERT_EQ(Inspect::check(m), "");
  ASSERT_EQ(m.len(), model.size());
  auto it = m.iter();
  for (const auto &[k, v] : model) {
    auto kv = it.next();
    ASSERT_TRUE(kv.is_some());
    ASSERT_TRUE(kv->key == k);
    ASSERT_EQ(kv->value, v);
  }
  ASSERT_TRUE(it.next().is_none());
}

TYPED_TEST(BTreeMapModel, RandomOperationsMatchStdMap) {
  using K = TypeParam;
  // The fixed seed gives the same sequence on each run, so the step number in a failure message is
  // enough to reproduce it.
  std::mt19937_64 rng(12345);
  BTreeMap<K, u64> m;
  std::map<K, u64> model;
  // Ten times fewer keys than steps, so overwrites and successful removals come up often, not just
  // fresh insertions.
  const u64 universe = 600;
  for (int step = 0; step < 6000; ++step) {
    u64 i = rng() % universe;
    u64 v = rng();
    switch (rng() % 9) {
    case 0:
    case 1:
    case 2: {
      velk::Option<u64> old = m.insert(make_key<K>(i), v);
      auto [pos, fresh] = model.insert_or_assign(make_key<K>(i), v);
      ASSERT_EQ(old.is_none(), fresh);
      break;
    }
    case 3: {
      velk::Option<u64> got = m.remove(make_key<K>(i));
      auto found = model.find(make_key<K>(i));
      ASSERT_EQ(got.is_some(), found != model.end());
      if (got.is_some()) {
        ASSERT_EQ(*got, found->second);
        model.erase(found);
      }
      break;
    }
    // A missing key starts from 0 on both sides, as operator[] value-initialises it. Sums may
    // wrap, and unsigned arithmetic wraps alike in both maps.
    case 4: {
      *&m.entry(make_key<K>(i)).or_insert(0) += v;
      model[make_key<K>(i)] += v;
      break;
    }
    case 5: {
      // j may equal i, giving an empty half-open range, or pass the universe by up to 48. The swap
      // is needed for string keys: i = 9 and j = 10 produce bounds in reverse text order.
      u64 j = i + rng() % 50;
      K lo = make_key<K>(i), hi = make_key<K>(j);
      if (hi < lo)
        std::swap(lo, hi);
      auto it = m.range(Bound<K>::included(lo), Bound<K>::excluded(hi));
      for (auto p = model.lower_bound(lo); p != model.lower_bound(hi); ++p) {
        auto kv = it.next();
        ASSERT_TRUE(kv.is_some());
        ASSERT_TRUE(kv->key == p->first);
      }
      ASSERT_TRUE(it.next().is_none());
      break;
    }
    case 6: {
      // Which end was popped is not recorded, so the key may be at either end of the model. The
      // emptiness check comes first and guarantees that std::prev has an element to step back to.
      auto got = (rng() % 2) ? m.pop_first() : m.pop_last();
      ASSERT_EQ(got.is_some(), !model.empty());
      if (got.is_some()) {
        auto p = model.find(got->key);
        ASSERT_TRUE(p == model.begin() || p == std::prev(model.end()));
        ASSERT_EQ(p->second, got->value);
        model.erase(p);
      }
      break;
    }
    case 7: {
      // Runs in about one of 40 draws of this case, as each run drops a large share of the pairs
      // and would keep the tree small.
      if (rng() % 40 != 0)
        break;
      u64 mod = 2 + rng() % 5;
      // retain keeps what its predicate accepts while erase_if removes it, so the two conditions
      // are opposites.
      m.retain([mod](const K &, u64 &val) { return val % mod != 0; });
      std::erase_if(model,
                    [mod](const auto &p) { return p.second % mod == 0; });
      break;
    }
    case 8: {
      auto got = m.get(make_key<K>(i));
      auto p = model.find(make_key<K>(i));
      ASSERT_EQ(got.is_some(), p != model.end());
      if (got.is_some()) {
        ASSERT_EQ(*got, p->second);
      }
      break;
    }
    }
    // Done after each operation, so a damaged tree is reported at the step that broke it and not
    // at a later lookup.
    ASSERT_EQ(Inspect::check(m), "") << "step " << step;
    ASSERT_EQ(m.len(), model.size());
  }
  expect_same(m, model);
  // Backwards as well.
  auto it = m.iter();
  for (auto p = model.rbegin(); p != model.rend(); ++p) {
    auto kv = it.next_back();
    ASSERT_TRUE(kv.is_some());
    ASSERT_TRUE(kv->key == p->first);
  }
  ASSERT_TRUE(it.next_back().is_none());
  // Consuming iteration yields everything in order; the rest is dropped.
  std::vector<K> consumed;
  // Takes the tree out of `m`, which must then read as empty. Only half the pairs are pulled,
  // leaving the iterator to drop the others when it is destroyed.
  auto into = static_cast<BTreeMap<K, u64> &&>(m).into_iter();
  for (size_t n = 0; n < model.size() / 2; ++n) {
    auto kv = into.next();
    ASSERT_TRUE(kv.is_some());
    consumed.push_back(kv->key);
  }
  EXPECT_TRUE(m.is_empty());
  size_t n = 0;
  // The consumed keys must be the first ones of the model, in the same order.
  for (auto p = model.begin(); n < consumed.size(); ++p, ++n)
    ASSERT_TRUE(p->first == consumed[n]);
}

TEST(BTreeMapRange, BoundsAgainstStdMap) {
  BTreeMap<u64, u64> m = ascending(0, 400, 2);
  std::map<u64, u64> model;
  for (u64 k = 0; k <= 400; k += 2)
    model[k] = k * 100;
  using B = Bound<u64>;
  struct Case {
    int lo_kind, hi_kind;
    u64 lo, hi;
  };
  // Kinds are 0 included, 1 excluded, 2 unbounded, where the key is ignored. The map holds even
  // keys, so 11 to 19 has both bounds between keys and yields 12, 14, 16, 18. The last row
  // excludes and includes 12 at once and yields nothing, as does 13 to 13.
  const Case cases[] = {{0, 0, 10, 20},   {1, 1, 10, 20}, {0, 1, 11, 19},
                        {2, 0, 0, 7},     {0, 2, 395, 0}, {2, 2, 0, 0},
                        {0, 0, 500, 600}, {0, 0, 13, 13}, {1, 0, 12, 12}};
  for (const Case &c : cases) {
    auto mk = [](int kind, const u64 &k) {
      return kind == 0   ? B::included(k)
             : kind == 1 ? B::excluded(k)
                         : B::unbounded();
    };
    std::vector<u64> want;
    // The expected keys come from a plain scan with comparisons, so they do not depend on any tree
    // search or on std::map's bounds.
    for (const auto &[k, v] : model) {
      bool above = c.lo_kind == 2 || (c.lo_kind == 0 ? k >= c.lo : k > c.lo);
      bool below = c.hi_kind == 2 || (c.hi_kind == 0 ? k <= c.hi : k < c.hi);
      if (above && below)
        want.push_back(k);
    }
    std::vector<u64> got;
    auto it = m.range(mk(c.lo_kind, c.lo), mk(c.hi_kind, c.hi));
    while (auto kv = it.next())
      got.push_back(kv->key);
    EXPECT_EQ(got, want) << c.lo << ".." << c.hi;
  }
}

template <class T> struct Aligned {
  T v;
  friend auto operator<=>(const Aligned &a, const Aligned &b) = default;
};
struct alignas(32) Wide {
  u64 v;
  friend auto operator<=>(const Wide &a, const Wide &b) = default;
};

template <class K> void overaligned_round(K (*make)(u64)) {
  BTreeMap<K, K> m;
  // 37 shares no factor with 500, so the keys 0..499 each come once, in the scattered order 0, 37,
  // 74, and no insertion finds an old value.
  for (u64 i = 0; i < 500; ++i)
    ASSERT_TRUE(m.insert(make((i * 37) % 500), make(i)).is_none());
  ASSERT_EQ(Inspect::check(m), "");
  for (u64 i = 0; i < 500; i += 3)
    ASSERT_TRUE(m.remove(make(i)).is_some());
  ASSERT_EQ(Inspect::check(m), "");
  auto it = m.iter();
  while (auto kv = it.next()) {
    // Inspect::check looks at slot 0 of the nodes; this covers the address of each remaining pair.
    ASSERT_EQ(reinterpret_cast<uintptr_t>(&kv->key) % alignof(K), 0u);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(&kv->value) % alignof(K), 0u);
  }
}

TEST(BTreeMapLayout, OverAlignedKeysAndValuesSitOnAlignedAddresses) {
  static_assert(alignof(Wide) == 32);
  overaligned_round<Wide>([](u64 i) { return Wide{i}; });
  // Shifting by 70 leaves the low 64 bits zero, so comparing or copying just the low half would
  // make all the keys equal.
  overaligned_round<__int128>(
      [](u64 i) { return static_cast<__int128>(i) << 70; });
  overaligned_round<long double>(
      [](u64 i) { return static_cast<long double>(i); });
}

TEST(BTreeMapDebug, EntriesInKeyOrder) {
  BTreeMap<u64, u64> m;
  EXPECT_EQ(velk_test::render<"{:?}">(m), "{}");
  ASSERT_TRUE(m.insert(3, 30).is_none());
  ASSERT_TRUE(m.insert(1, 10).is_none());
  ASSERT_TRUE(m.insert(2, 20).is_none());
  EXPECT_EQ(velk_test::render<"{:?}">(m), "{1: 10, 2: 20, 3: 30}");
}

TEST(BTreeMapLookup, StrProbesIntoStringKeys) {
  BTreeMap<velk::String, u64> m;
  for (u64 i = 0; i < 100; ++i)
    ASSERT_TRUE(
        m.insert(
             velk::String::from(velk::Str(make_key<std::string>(i).c_str())), i)
            .is_none());
  // The suffix belongs to the key: 42 % 24 = 18 letters follow the digits, so a bare "key-42"
  // would not match.
  const std::string k42 = make_key<std::string>(42);
  auto got = m.get(velk::Str(k42.c_str()));
  ASSERT_TRUE(got.is_some());
  EXPECT_EQ(*got, 42u);
  EXPECT_TRUE(m.get(velk::Str("key-1000")).is_none());
  const std::string k7 = make_key<std::string>(7);
  EXPECT_TRUE(m.remove(velk::Str(k7.c_str())).is_some());
  EXPECT_FALSE(m.contains_key(velk::Str(k7.c_str())));
  EXPECT_EQ(m.len(), 99u);
  EXPECT_EQ(Inspect::check(m), "");
}

TEST(BTreeMapAppend, MovesEveryPairAndTakesTheOthersValue) {
  BTreeMap<u64, u64> a = ascending(0, 300, 3);
  BTreeMap<u64, u64> b = ascending(0, 300, 2);
  ASSERT_TRUE(b.insert(3, 7).is_none());
  a.append(b);
  EXPECT_TRUE(b.is_empty());
  EXPECT_EQ(Inspect::check(a), "");
  // `a` has 101 multiples of 3 and `b` 151 even keys plus 3. They share the 51 multiples of 6 and
  // the key 3, so 101 + 152 - 52 = 201.
  EXPECT_EQ(a.len(), 201u);
  EXPECT_EQ(*a.get(u64{3}), 7u);
}

TEST(BTreeSet, InsertContainsRemoveInOrder) {
  velk::BTreeSet<u64> s;
  // 13 shares no factor with 200, so the 200 insertions are all new keys, 5 among them.
  for (u64 i = 0; i < 200; ++i)
    EXPECT_TRUE(s.insert((i * 13) % 200));
  EXPECT_FALSE(s.insert(5));
  EXPECT_EQ(s.len(), 200u);
  EXPECT_TRUE(s.contains(u64{199}));
  EXPECT_TRUE(s.remove(u64{199}));
  EXPECT_FALSE(s.contains(u64{199}));
  EXPECT_EQ(*s.first(), 0u);
  EXPECT_EQ(*s.last(), 198u);
  // Serves as the expected key and as the count: 0..198 remain, so it ends at 199.
  u64 want = 0;
  auto it = s.iter();
  while (auto k = it.next())
    EXPECT_EQ(*k, want++);
  EXPECT_EQ(want, 199u);
  EXPECT_EQ(Inspect::check(Inspect::map(s)), "");
}

} // namespace

namespace {

TEST(BTreeMapCursor, OrderedInsertionAndRemovalAtTheGap) {
  BTreeMap<u64, u64> m = ascending(0, 600, 10);
  // No key equals 255, so the cursor rests in the gap between 250 and 260.
  auto c = m.lower_bound_mut(Bound<u64>::included(u64{255}));
  EXPECT_EQ(c.peek_prev()->key, 250u);
  EXPECT_EQ(c.peek_next()->key, 260u);
  // Table of keys offered before and after the cursor at 250 | 260.
  struct Case {
    u64 key;
    bool ok;
  } const cases[] = {
      {250, false}, {260, false}, {100, false}, {700, false}, {251, true}};
  // Equal keys are refused like those beyond a neighbour. 251 has to come last, because its
  // insertion changes the neighbour that the other rows are measured against.
  for (const Case &k : cases) {
    auto r = c.insert_after(k.key, 1);
    EXPECT_EQ(r.is_ok(), k.ok) << k.key;
    if (r.is_err()) {
      EXPECT_EQ(velk_test::render<"{}">(r.unwrap_err()),
                "key is not properly ordered relative to neighbors");
    }
  }
  // The cursor stays before 251: 250 | 251.
  ASSERT_TRUE(c.insert_before(252, 2).is_err());
  ASSERT_TRUE(c.insert_before(249, 2).is_err());
  EXPECT_EQ(c.peek_next()->key, 251u);
  EXPECT_EQ(Inspect::check(m), "");
  // Walk and remove: every other pair from here to the end.
  while (c.next().is_some()) {
    // The loop condition steps over one pair and this removes the one after it: 251 stays, 260
    // goes, 270 stays, 280 goes. None means that the step ended on the last pair.
    auto gone = c.remove_next();
    if (gone.is_none())
      break;
    ASSERT_EQ(Inspect::check(m), "");
  }
  std::vector<u64> ks = keys_of(m);
  EXPECT_EQ(ks.size(), m.len());
  EXPECT_EQ(Inspect::check(m), "");
  // Many ordered insertions through one cursor grow the tree in place.
  BTreeMap<u64, u64> grown;
  auto g = grown.lower_bound_mut(Bound<u64>::unbounded());
  for (u64 i = 0; i < 2000; ++i) {
    // The new pair lands before the cursor, which stays at the end, so ascending keys remain in
    // order. The first insertion starts from a map with no pairs.
    ASSERT_TRUE(g.insert_before(i, i).is_ok());
    ASSERT_EQ(Inspect::check(grown), "") << i;
  }
  EXPECT_EQ(keys_of(grown).size(), 2000u);
  EXPECT_EQ(keys_of(grown).back(), 1999u);
  // The cursor still stands after the last pair, so this empties the tree from the largest key
  // down.
  while (g.remove_prev().is_some()) {
  }
  EXPECT_TRUE(grown.is_empty());
  EXPECT_EQ(Inspect::check(grown), "");
}

} // namespace

namespace {

TEST(BTreeSet, DebugRetainAndRange) {
  velk::BTreeSet<u64> s;
  for (u64 i = 1; i <= 30; ++i)
    ASSERT_TRUE(s.insert(i));
  s.retain([](const u64 &k) { return k % 10 == 0; });
  EXPECT_EQ(velk_test::render<"{:?}">(s), "{10, 20, 30}");
  auto it = s.range(Bound<u64>::excluded(u64{10}), Bound<u64>::unbounded());
  EXPECT_EQ(*it.next(), 20u);
  // The two ends share one range: after 20 from the front and 30 from the back they have met, so
  // the next call must give None and not 30 again.
  EXPECT_EQ(*it.next_back(), 30u);
  EXPECT_TRUE(it.next().is_none());
  EXPECT_EQ(Inspect::check(Inspect::map(s)), "");
}

} // namespace
