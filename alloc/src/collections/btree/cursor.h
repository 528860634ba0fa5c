// A cursor over a BTreeMap: a position in the gap between two neighbouring
// pairs (or before the first, after the last) that moves both ways and
// inserts and removes pairs there.
//
//   auto c = map.lower_bound_mut(Bound<u64>::included(10));
//   if (c.insert_before(9, v).is_err()) ...;  // 9 would be out of order
//
// The checked insertions compare the new key with both neighbours and
// refuse it, leaving the map as it was, unless it falls strictly between.
#pragma once

#include "alloc/src/collections/btree/iter.h"
#include "alloc/src/collections/btree/remove.h"
#include "alloc/src/collections/btree/search.h"
#include "core/src/fmt/formatter.h"
#include "core/src/result.h"

namespace velk::alloc::collections::btree {

// A cursor insertion whose key is not strictly between its neighbours.
struct UnorderedKeyError {
  friend bool operator==(UnorderedKeyError, UnorderedKeyError) = default;
};

template <class K, class V> class CursorMut {
public:
  using Item = KeyValueRef<K, V>;

  CursorMut(Root<K, V> *tree, usize *count, Handle<K, V> gap)
      : root(tree), length(count), pos(gap) {}

  // The pair after (before) the cursor, without moving.
  Option<Item> peek_next() const {
    Handle<K, V> kv;
    if (pos.node == nullptr || !next_kv(pos, &kv))
      return None;
    return Some(Item{*kv.node->key_at(kv.idx), *kv.node->val_at(kv.idx)});
  }
  Option<Item> peek_prev() const {
    Handle<K, V> kv;
    if (pos.node == nullptr || !prev_kv(pos, &kv))
      return None;
    return Some(Item{*kv.node->key_at(kv.idx), *kv.node->val_at(kv.idx)});
  }
  // Moves over the next (previous) pair and returns it.
  Option<Item> next() {
    Handle<K, V> kv;
    if (pos.node == nullptr || !next_kv(pos, &kv))
      return None;
    pos = next_leaf_edge(kv);
    return Some(Item{*kv.node->key_at(kv.idx), *kv.node->val_at(kv.idx)});
  }
  Option<Item> prev() {
    Handle<K, V> kv;
    if (pos.node == nullptr || !prev_kv(pos, &kv))
      return None;
    pos = prev_leaf_edge(kv);
    return Some(Item{*kv.node->key_at(kv.idx), *kv.node->val_at(kv.idx)});
  }

  // Inserts a pair just after (before) the cursor, which stays before (moves
  // after) it; Err, with the map unchanged, if the key is not strictly
  // between the neighbours.
  Result<Unit, UnorderedKeyError> insert_after(K key, V value) {
    if (!fits(key))
      return Err(UnorderedKeyError{});
    insert_after_unchecked(static_cast<K &&>(key), static_cast<V &&>(value));
    return Ok();
  }
  Result<Unit, UnorderedKeyError> insert_before(K key, V value) {
    if (!fits(key))
      return Err(UnorderedKeyError{});
    insert_before_unchecked(static_cast<K &&>(key), static_cast<V &&>(value));
    return Ok();
  }
  // As above without the order check: the caller keeps the keys ordered
  // (a misordered key breaks lookups, never the tree).
  void insert_after_unchecked(K key, V value) {
    pos = insert_here(static_cast<K &&>(key), static_cast<V &&>(value));
  }
  void insert_before_unchecked(K key, V value) {
    Handle<K, V> kv =
        insert_here(static_cast<K &&>(key), static_cast<V &&>(value));
    pos = {kv.node, 0, kv.idx + 1};
  }

  // Removes the pair after (before) the cursor.
  Option<KeyValue<K, V>> remove_next() {
    Handle<K, V> kv;
    if (pos.node == nullptr || !next_kv(pos, &kv))
      return None;
    return take(kv);
  }
  Option<KeyValue<K, V>> remove_prev() {
    Handle<K, V> kv;
    if (pos.node == nullptr || !prev_kv(pos, &kv))
      return None;
    return take(kv);
  }

private:
  bool fits(const K &key) const {
    auto before = peek_prev();
    if (before.is_some() && !(compare_keys(before.as_ptr()->key, key) < 0))
      return false;
    auto after = peek_next();
    if (after.is_some() && !(compare_keys(key, after.as_ptr()->key) < 0))
      return false;
    return true;
  }
  // Inserts at the cursor's gap; returns the new pair's place.
  Handle<K, V> insert_here(K &&key, V &&value) {
    if (root->node == nullptr) {
      root->node = new_leaf<K, V>();
      root->height = 0;
      pos = {root->node, 0, 0};
    }
    Slot<K> k;
    Slot<V> v;
    ::new (static_cast<void *>(&k.value)) K(static_cast<K &&>(key));
    ::new (static_cast<void *>(&v.value)) V(static_cast<V &&>(value));
    SlotGuard<K> gk(&k);
    SlotGuard<V> gv(&v);
    Handle<K, V> kv = insert_recursing(root, pos, &k, &v);
    gk.release();
    gv.release();
    ++*length;
    return kv;
  }
  Option<KeyValue<K, V>> take(Handle<K, V> kv) {
    Slot<K> k;
    Slot<V> v;
    pos = remove_kv(root, kv, &k, &v);
    --*length;
    SlotGuard<K> gk(&k);
    SlotGuard<V> gv(&v);
    return Some(
        KeyValue<K, V>{static_cast<K &&>(k.value), static_cast<V &&>(v.value)});
  }

  Root<K, V> *root;
  usize *length;
  Handle<K, V> pos;
};

} // namespace velk::alloc::collections::btree

namespace velk::core::fmt {
template <> struct Display<alloc::collections::btree::UnorderedKeyError> {
  static Result fmt(const alloc::collections::btree::UnorderedKeyError &,
                    Formatter &f) {
    return f.write_str("key is not properly ordered relative to neighbors");
  }
};
template <> struct Debug<alloc::collections::btree::UnorderedKeyError> {
  static Result fmt(const alloc::collections::btree::UnorderedKeyError &,
                    Formatter &f) {
    return f.write_str("UnorderedKeyError");
  }
};
} // namespace velk::core::fmt
