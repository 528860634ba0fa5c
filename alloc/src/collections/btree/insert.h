// Insertion into a B-tree: a pair goes into a leaf at the edge the search
// found; a full node splits around a middle pair chosen from the insertion
// edge, and the middle pair climbs into the parent, up to a new root.
//
// Every node the insertion may need is allocated before the tree changes,
// so an allocation failure (which may panic) leaves the tree as it was.
#pragma once

#include "alloc/src/collections/btree/node.h"

namespace velk::alloc::collections::btree {

// The root of a tree and its height (0 for a leaf root).
template <class K, class V> struct Root {
  LeafNode<K, V> *node = nullptr;
  usize height = 0;
};

// Insertion at edge idx: shifts pairs [idx, len) of `node` right by one and
// stores the pair held
// in `k`, `v` at idx; for an internal node also stores `edge` as child
// idx + 1 and corrects the children it moved.
template <class K, class V>
void insert_fit(LeafNode<K, V> *node, usize height, usize idx, Slot<K> *k,
                Slot<V> *v, LeafNode<K, V> *edge) {
  usize len = node->len;
  VELK_ASSERT(len < CAPACITY);
  move_kvs(node, idx, node, idx + 1, len - idx);
  core::marker::relocate_n(&k->value, 1, node->key_at(idx));
  core::marker::relocate_n(&v->value, 1, node->val_at(idx));
  node->len = static_cast<u16>(len + 1);
  if (height > 0) {
    move_edges(node, idx + 1, node, idx + 2, len - idx);
    as_internal(node)->edges[idx + 1] = edge;
    correct_children(node, idx + 1, len + 1);
  }
}

struct SplitPoint {
  usize middle;
  bool insert_left;
  usize insert_idx;
};

// Where a full node splits for an insertion at `edge_idx`, and where the
// new pair goes afterwards.
inline SplitPoint splitpoint(usize edge_idx) {
  if (edge_idx < EDGE_IDX_LEFT_OF_CENTER)
    return {KV_IDX_CENTER - 1, true, edge_idx};
  if (edge_idx == EDGE_IDX_LEFT_OF_CENTER)
    return {KV_IDX_CENTER, true, edge_idx};
  if (edge_idx == EDGE_IDX_RIGHT_OF_CENTER)
    return {KV_IDX_CENTER, false, 0};
  return {KV_IDX_CENTER + 1, false, edge_idx - (KV_IDX_CENTER + 1 + 1)};
}

// Moves the pairs after `middle` (and the children after it) of the full
// node into `right`, and the middle pair into `k`, `v`.
template <class K, class V>
void split(LeafNode<K, V> *node, usize height, usize middle,
           LeafNode<K, V> *right, Slot<K> *k, Slot<V> *v) {
  usize old_len = node->len;
  usize new_len = old_len - middle - 1;
  VELK_ASSERT(new_len <= CAPACITY);
  move_kvs(node, middle + 1, right, 0, new_len);
  core::marker::relocate_n(node->key_at(middle), 1, &k->value);
  core::marker::relocate_n(node->val_at(middle), 1, &v->value);
  node->len = static_cast<u16>(middle);
  right->len = static_cast<u16>(new_len);
  if (height > 0) {
    move_edges(node, middle + 1, right, 0, new_len + 1);
    correct_children(right, 0, new_len);
  }
}

// Inserts the pair in `k`, `v` at leaf edge `at` of `root`, splitting as
// needed; returns the pair's place in its leaf (which later splits, moving
// only internal pairs, leave where it is). The pair is taken out of `k`, `v`
// only once every node the splits need is allocated: if an allocation
// panics, they and the tree are untouched.
template <class K, class V>
Handle<K, V> insert_recursing(Root<K, V> *root, Handle<K, V> at, Slot<K> *k,
                              Slot<V> *v) {
  // Count the full nodes the splits climb through, and allocate for them.
  NodePool<K, V> pool;
  {
    LeafNode<K, V> *n = at.node;
    usize h = 0;
    while (n->len == CAPACITY) {
      pool.reserve(h == 0);
      if (n->parent == nullptr) {
        pool.reserve(false);
        break;
      }
      n = n->parent;
      ++h;
    }
  }
  LeafNode<K, V> *node = at.node;
  usize height = 0;
  usize idx = at.idx;
  LeafNode<K, V> *edge = nullptr;
  Handle<K, V> placed{nullptr, 0, 0};
  Slot<K> mk;
  Slot<V> mv;
  for (;;) {
    if (node->len < CAPACITY) {
      insert_fit(node, height, idx, k, v, edge);
      if (placed.node == nullptr)
        placed = {node, 0, idx};
      return placed;
    }
    SplitPoint sp = splitpoint(idx);
    LeafNode<K, V> *right = pool.take(height == 0);
    split(node, height, sp.middle, right, &mk, &mv);
    LeafNode<K, V> *target = sp.insert_left ? node : right;
    insert_fit(target, height, sp.insert_idx, k, v, edge);
    if (placed.node == nullptr)
      placed = {target, 0, sp.insert_idx};
    // The middle pair and the new right node climb into the parent.
    core::marker::relocate_n(&mk.value, 1, &k->value);
    core::marker::relocate_n(&mv.value, 1, &v->value);
    edge = right;
    if (node->parent == nullptr) {
      LeafNode<K, V> *new_root = pool.take(false);
      as_internal(new_root)->edges[0] = node;
      correct_children(new_root, 0, 0);
      ++height;
      root->node = new_root;
      root->height = height;
      // push: the pair becomes pair 0 and the right node child 1.
      insert_fit(new_root, height, 0, k, v, edge);
      return placed;
    }
    idx = node->parent_idx;
    node = node->parent;
    ++height;
  }
}

} // namespace velk::alloc::collections::btree
