// A place in a BTreeMap for one key: the pair that holds it (occupied) or
// the leaf edge where it would go (vacant).
//
//   *map.entry(key).or_insert(0) += 1;
#pragma once

#include "alloc/src/collections/btree/insert.h"

namespace velk::alloc::collections::btree {

template <class K, class V> class Entry {
public:
  Entry(Root<K, V> *tree, usize *count, Handle<K, V> place, bool found, K &&key)
      : root(tree), length(count), at(place), occupied(found) {
    if (!found)
      ::new (static_cast<void *>(&held.value)) K(static_cast<K &&>(key));
  }
  Entry(const Entry &) = delete;
  Entry &operator=(const Entry &) = delete;
  Entry(Entry &&o)
      : root(o.root), length(o.length), at(o.at), occupied(o.occupied),
        spent(o.spent) {
    if (!occupied && !spent) {
      core::marker::relocate_n(&o.held.value, 1, &held.value);
      o.spent = true;
    }
  }
  ~Entry() {
    if (!occupied && !spent)
      held.value.~K();
  }

  [[nodiscard]] bool is_occupied() const { return occupied; }
  [[nodiscard]] const K &key() const {
    return occupied ? *at.node->key_at(at.idx) : held.value;
  }

  // The value, inserting `value` first if the key is absent.
  V &or_insert(V value) {
    if (occupied)
      return *at.node->val_at(at.idx);
    return insert(static_cast<V &&>(value));
  }
  // The value, inserting f() first if the key is absent; f runs before the
  // map changes.
  template <class F> V &or_insert_with(F &&f) {
    if (occupied)
      return *at.node->val_at(at.idx);
    return insert(static_cast<F &&>(f)());
  }
  V &or_default() {
    if (occupied)
      return *at.node->val_at(at.idx);
    return insert(V());
  }
  // Runs f on the value if the key is present.
  template <class F> Entry &&and_modify(F &&f) && {
    if (occupied)
      static_cast<F &&>(f)(*at.node->val_at(at.idx));
    return static_cast<Entry &&>(*this);
  }

private:
  V &insert(V &&value) {
    VELK_ASSERT(!spent);
    // An empty leaf root is a valid tree if a later allocation fails.
    if (root->node == nullptr) {
      root->node = new_leaf<K, V>();
      root->height = 0;
      at = {root->node, 0, 0};
    }
    Slot<V> v;
    ::new (static_cast<void *>(&v.value)) V(static_cast<V &&>(value));
    SlotGuard<V> guard(&v);
    at = insert_recursing(root, at, &held, &v);
    guard.release();
    spent = true;
    ++*length;
    occupied = true;
    return *at.node->val_at(at.idx);
  }

  Root<K, V> *root;
  usize *length;
  Handle<K, V> at;
  bool occupied;
  bool spent = false;
  Slot<K> held;
};

} // namespace velk::alloc::collections::btree
