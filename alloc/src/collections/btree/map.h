// An ordered map: a B-tree of key-value pairs in key order.
//
//   BTreeMap<u64, String> m;
//   m.insert(3, String::from("c"));
//   if (auto v = m.get(3)) ...;
//   for (auto [k, v] : m.iter()) ...;
//
// Keys are compared with `<=>` (or `<`); lookups take any probe type the
// keys compare with (a Str into a map keyed by String). Key and value types
// must relocate and destroy without failing (core/src/marker/relocate.h):
// a comparison, an entry's value function or an allocation that throws or
// panics then leaves the map as it was before the call, or, for the calls
// that run user code over many pairs (retain, append), valid with the
// pairs handled so far.
//
// An order that is not consistent makes lookups miss but never touches
// freed memory: every pair stays reachable by iteration.
#pragma once

#include "alloc/src/collections/btree/cursor.h"
#include "alloc/src/collections/btree/entry.h"
#include "alloc/src/collections/btree/insert.h"
#include "alloc/src/collections/btree/iter.h"
#include "alloc/src/collections/btree/navigate.h"
#include "alloc/src/collections/btree/range.h"
#include "alloc/src/collections/btree/remove.h"
#include "alloc/src/collections/btree/search.h"
#include "core/src/fmt/builders.h"
#include "core/src/fmt/formatter.h"
#include "core/src/option.h"

namespace velk::alloc::collections::btree {

// White-box access for the invariant checks of the tests.
struct Inspect;

template <class K, class V> class BTreeMap {
  static_assert(NodeElement<K> && NodeElement<V>,
                "BTreeMap keys and values must be trivially relocatable "
                "(core/src/marker/relocate.h) or have a noexcept move "
                "constructor, and a non-throwing destructor");

public:
  using Iter = btree::Iter<K, V, const V>;
  using IterMut = btree::Iter<K, V, V>;
  using IntoIter = btree::IntoIter<K, V>;
  using Entry = btree::Entry<K, V>;
  using CursorMut = btree::CursorMut<K, V>;

  // The tree is a root pointer and two words, none pointing into the map.
  static constexpr bool TRIVIALLY_RELOCATABLE = true;

  BTreeMap() = default;
  BTreeMap(BTreeMap &&o) : root(o.root), length(o.length) {
    o.root = {};
    o.length = 0;
  }
  BTreeMap &operator=(BTreeMap &&o) {
    if (this != &o) {
      clear();
      root = o.root;
      length = o.length;
      o.root = {};
      o.length = 0;
    }
    return *this;
  }
  BTreeMap(const BTreeMap &) = delete;
  BTreeMap &operator=(const BTreeMap &) = delete;
  ~BTreeMap() { clear(); }

  [[nodiscard]] usize len() const { return length; }
  [[nodiscard]] bool is_empty() const { return length == 0; }

  // Drops every pair and frees every node.
  void clear() {
    Root<K, V> r = root;
    usize n = length;
    root = {};
    length = 0;
    if (r.node != nullptr)
      IntoIter(r, n);
  }

  // Inserts a pair; if the key was present, its value is replaced and the
  // old one returned, the stored key kept and `key` dropped.
  Option<V> insert(K key, V value) {
    Handle<K, V> at{nullptr, 0, 0};
    if (root.node != nullptr &&
        search_tree(root.node, root.height, key, &at) == SearchResult::Found) {
      V *slot = at.node->val_at(at.idx);
      Slot<V> old;
      core::marker::relocate_n(slot, 1, &old.value);
      ::new (static_cast<void *>(slot)) V(static_cast<V &&>(value));
      SlotGuard<V> guard(&old);
      return Some(static_cast<V &&>(old.value));
    }
    Entry(&root, &length, at, false, static_cast<K &&>(key))
        .or_insert(static_cast<V &&>(value));
    return None;
  }

  // The place for `key`, for inspecting or inserting.
  Entry entry(K key) {
    Handle<K, V> at{nullptr, 0, 0};
    bool found =
        root.node != nullptr &&
        search_tree(root.node, root.height, key, &at) == SearchResult::Found;
    return Entry(&root, &length, at, found, static_cast<K &&>(key));
  }

  template <class Q>
  requires ComparableWith<Q, K> Option<const V &> get(const Q &q)
  const {
    Handle<K, V> at;
    if (!find(q, &at))
      return None;
    return SomeRef(static_cast<const V &>(*at.node->val_at(at.idx)));
  }
  template <class Q>
  requires ComparableWith<Q, K> Option<V &> get_mut(const Q &q) {
    Handle<K, V> at;
    if (!find(q, &at))
      return None;
    return SomeRef(*at.node->val_at(at.idx));
  }
  template <class Q>
  requires ComparableWith<Q, K> Option<KeyValueRef<K, const V>>
  get_key_value(const Q &q)
  const {
    Handle<K, V> at;
    if (!find(q, &at))
      return None;
    return Some(KeyValueRef<K, const V>{*at.node->key_at(at.idx),
                                        *at.node->val_at(at.idx)});
  }
  template <class Q>
  requires ComparableWith<Q, K>
  [[nodiscard]] bool contains_key(const Q &q) const {
    Handle<K, V> at;
    return find(q, &at);
  }

  // Removes the pair with key `q`, returning its value.
  template <class Q>
  requires ComparableWith<Q, K> Option<V> remove(const Q &q) {
    Option<KeyValue<K, V>> kv = remove_entry(q);
    if (kv.is_none())
      return None;
    return Some(static_cast<V &&>(kv.as_ptr()->value));
  }
  template <class Q>
  requires ComparableWith<Q, K> Option<KeyValue<K, V>>
  remove_entry(const Q &q) {
    Handle<K, V> at;
    if (!find(q, &at))
      return None;
    return take(at, nullptr);
  }

  Option<KeyValueRef<K, const V>> first_key_value() const {
    Handle<K, V> kv;
    if (root.node == nullptr ||
        !next_kv(first_leaf_edge(root.node, root.height), &kv))
      return None;
    return Some(KeyValueRef<K, const V>{*kv.node->key_at(kv.idx),
                                        *kv.node->val_at(kv.idx)});
  }
  Option<KeyValueRef<K, const V>> last_key_value() const {
    Handle<K, V> kv;
    if (root.node == nullptr ||
        !prev_kv(last_leaf_edge(root.node, root.height), &kv))
      return None;
    return Some(KeyValueRef<K, const V>{*kv.node->key_at(kv.idx),
                                        *kv.node->val_at(kv.idx)});
  }
  Option<KeyValue<K, V>> pop_first() {
    Handle<K, V> kv;
    if (root.node == nullptr ||
        !next_kv(first_leaf_edge(root.node, root.height), &kv))
      return None;
    return take(kv, nullptr);
  }
  Option<KeyValue<K, V>> pop_last() {
    Handle<K, V> kv;
    if (root.node == nullptr ||
        !prev_kv(last_leaf_edge(root.node, root.height), &kv))
      return None;
    return take(kv, nullptr);
  }

  Iter iter() const {
    if (root.node == nullptr)
      return Iter();
    return Iter(first_leaf_edge(root.node, root.height),
                last_leaf_edge(root.node, root.height));
  }
  IterMut iter_mut() {
    if (root.node == nullptr)
      return IterMut();
    return IterMut(first_leaf_edge(root.node, root.height),
                   last_leaf_edge(root.node, root.height));
  }
  // Consumes the map: its pairs in key order.
  IntoIter into_iter() && {
    Root<K, V> r = root;
    usize n = length;
    root = {};
    length = 0;
    return IntoIter(r, n);
  }

  // The pairs with keys between two bounds. Panics if the start is above
  // the end, or both exclude the same key.
  template <class Q>
  requires ComparableWith<Q, K> Iter range(Bound<Q> lo, Bound<Q> hi)
  const {
    check_range(lo, hi);
    if (root.node == nullptr)
      return Iter();
    return Iter(lower_edge(root.node, root.height, lo),
                upper_edge(root.node, root.height, hi));
  }
  template <class Q>
  requires ComparableWith<Q, K> IterMut range_mut(Bound<Q> lo, Bound<Q> hi) {
    check_range(lo, hi);
    if (root.node == nullptr)
      return IterMut();
    return IterMut(lower_edge(root.node, root.height, lo),
                   upper_edge(root.node, root.height, hi));
  }

  // A cursor in the gap before the first key `lo` admits (after the last
  // key `hi` admits).
  template <class Q>
  requires ComparableWith<Q, K> CursorMut lower_bound_mut(Bound<Q> lo) {
    Handle<K, V> gap{nullptr, 0, 0};
    if (root.node != nullptr)
      gap = lower_edge(root.node, root.height, lo);
    return CursorMut(&root, &length, gap);
  }
  template <class Q>
  requires ComparableWith<Q, K> CursorMut upper_bound_mut(Bound<Q> hi) {
    Handle<K, V> gap{nullptr, 0, 0};
    if (root.node != nullptr)
      gap = upper_edge(root.node, root.height, hi);
    return CursorMut(&root, &length, gap);
  }

  // Keeps the pairs for which f(key, value) is true, visiting them in
  // order. If f throws or panics, the pairs already visited are decided
  // and the rest stay.
  template <class F> void retain(F &&f) {
    if (root.node == nullptr)
      return;
    Handle<K, V> pos = first_leaf_edge(root.node, root.height);
    Handle<K, V> kv;
    while (next_kv(pos, &kv)) {
      if (f(static_cast<const K &>(*kv.node->key_at(kv.idx)),
            *kv.node->val_at(kv.idx))) {
        pos = next_leaf_edge(kv);
        continue;
      }
      static_cast<void>(take(kv, &pos));
    }
  }

  // Moves every pair of `other` into this map; a key present in both takes
  // `other`'s value. `other` is left empty (if a comparison fails, it
  // holds the pairs not yet moved).
  void append(BTreeMap &other) {
    while (Option<KeyValue<K, V>> kv = other.pop_first()) {
      KeyValue<K, V> *p = kv.as_ptr();
      static_cast<void>(
          insert(static_cast<K &&>(p->key), static_cast<V &&>(p->value)));
    }
  }

private:
  friend struct Inspect;

  template <class Q> bool find(const Q &q, Handle<K, V> *at) const {
    return root.node != nullptr &&
           search_tree(root.node, root.height, q, at) == SearchResult::Found;
  }

  // Removes pair `kv`; stores the gap it leaves in `*pos` if asked.
  Option<KeyValue<K, V>> take(Handle<K, V> kv, Handle<K, V> *pos) {
    Slot<K> k;
    Slot<V> v;
    Handle<K, V> gap = remove_kv(&root, kv, &k, &v);
    --length;
    if (pos != nullptr)
      *pos = gap;
    SlotGuard<K> gk(&k);
    SlotGuard<V> gv(&v);
    return Some(
        KeyValue<K, V>{static_cast<K &&>(k.value), static_cast<V &&>(v.value)});
  }

  Root<K, V> root;
  usize length = 0;
};

} // namespace velk::alloc::collections::btree

namespace velk::core::fmt {
// A map with one entry per pair, in key order.
template <class K, class V>
struct Debug<alloc::collections::btree::BTreeMap<K, V>> {
  static Result fmt(const alloc::collections::btree::BTreeMap<K, V> &m,
                    Formatter &f) {
    DebugMap d = f.debug_map();
    auto it = m.iter();
    while (auto kv = it.next())
      d.entry(kv.as_ptr()->key, kv.as_ptr()->value);
    return d.finish();
  }
};
} // namespace velk::core::fmt

namespace velk::alloc::collections {
using btree::BTreeMap;
} // namespace velk::alloc::collections

namespace velk {
using alloc::collections::BTreeMap;
} // namespace velk
