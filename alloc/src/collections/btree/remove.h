// Removal from a B-tree: a leaf pair is taken out directly, an internal one
// is replaced by its in-order predecessor; an under-full node then merges
// with a sibling or steals from it, walking up, and an emptied internal
// root gives way to its only child.
//
// Nothing here allocates, compares or runs user code: once the pair to
// remove is found, the change completes.
#pragma once

#include "alloc/src/collections/btree/insert.h"
#include "alloc/src/collections/btree/navigate.h"

namespace velk::alloc::collections::btree {

// Moves pair idx of leaf `node` out into `k`, `v`, shifting the later ones
// left.
template <class K, class V>
void remove_leaf_kv(LeafNode<K, V> *node, usize idx, Slot<K> *k, Slot<V> *v) {
  usize len = node->len;
  core::marker::relocate_n(node->key_at(idx), 1, &k->value);
  core::marker::relocate_n(node->val_at(idx), 1, &v->value);
  move_kvs(node, idx + 1, node, idx, len - idx - 1);
  node->len = static_cast<u16>(len - 1);
}

// Merges child sep + 1 of `parent` into child sep, with the separating
// pair between them; frees the right child. `height` is the children's.
template <class K, class V>
void do_merge(LeafNode<K, V> *parent, usize sep, usize height) {
  LeafNode<K, V> *left = child(parent, sep);
  LeafNode<K, V> *right = child(parent, sep + 1);
  usize old_left_len = left->len;
  usize right_len = right->len;
  usize new_left_len = old_left_len + 1 + right_len;
  VELK_ASSERT(new_left_len <= CAPACITY);
  usize old_parent_len = parent->len;
  move_kvs(parent, sep, left, old_left_len, 1);
  move_kvs(parent, sep + 1, parent, sep, old_parent_len - sep - 1);
  move_kvs(right, 0, left, old_left_len + 1, right_len);
  // The parent loses the right child link; the later children shift left.
  move_edges(parent, sep + 2, parent, sep + 1, old_parent_len - sep - 1);
  parent->len = static_cast<u16>(old_parent_len - 1);
  correct_children(parent, sep + 1, old_parent_len - 1);
  left->len = static_cast<u16>(new_left_len);
  if (height > 0) {
    move_edges(right, 0, left, old_left_len + 1, right_len + 1);
    correct_children(left, old_left_len + 1, new_left_len);
  }
  free_node(right, height);
}

// Moves `count` pairs from child sep of `parent` through the separator into
// child sep + 1 (and, for internal children, `count` children).
template <class K, class V>
void bulk_steal_left(LeafNode<K, V> *parent, usize sep, usize height,
                     usize count) {
  LeafNode<K, V> *left = child(parent, sep);
  LeafNode<K, V> *right = child(parent, sep + 1);
  usize old_left_len = left->len;
  usize old_right_len = right->len;
  VELK_ASSERT(old_right_len + count <= CAPACITY);
  VELK_ASSERT(old_left_len >= count);
  usize new_left_len = old_left_len - count;
  move_kvs(right, 0, right, count, old_right_len);
  move_kvs(left, new_left_len + 1, right, 0, count - 1);
  move_kvs(parent, sep, right, count - 1, 1);
  move_kvs(left, new_left_len, parent, sep, 1);
  left->len = static_cast<u16>(new_left_len);
  right->len = static_cast<u16>(old_right_len + count);
  if (height > 0) {
    move_edges(right, 0, right, count, old_right_len + 1);
    move_edges(left, new_left_len + 1, right, 0, count);
    correct_children(right, 0, old_right_len + count);
  }
}

// The mirror image: `count` pairs from child sep + 1 into child sep.
template <class K, class V>
void bulk_steal_right(LeafNode<K, V> *parent, usize sep, usize height,
                      usize count) {
  LeafNode<K, V> *left = child(parent, sep);
  LeafNode<K, V> *right = child(parent, sep + 1);
  usize old_left_len = left->len;
  usize old_right_len = right->len;
  VELK_ASSERT(old_left_len + count <= CAPACITY);
  VELK_ASSERT(old_right_len >= count);
  usize new_right_len = old_right_len - count;
  move_kvs(parent, sep, left, old_left_len, 1);
  move_kvs(right, 0, left, old_left_len + 1, count - 1);
  move_kvs(right, count - 1, parent, sep, 1);
  move_kvs(right, count, right, 0, new_right_len);
  left->len = static_cast<u16>(old_left_len + count);
  right->len = static_cast<u16>(new_right_len);
  if (height > 0) {
    move_edges(right, 0, left, old_left_len + 1, count);
    move_edges(right, count, right, 0, new_right_len + 1);
    correct_children(left, old_left_len + 1, old_left_len + count);
    correct_children(right, 0, new_right_len);
  }
}

// Restores the minimum fill from leaf `node` upwards after it lost a pair,
// keeping leaf edge `*pos` (in that leaf) on the same gap; then collapses an
// emptied root.
template <class K, class V>
void rebalance_after_remove(Root<K, V> *root, LeafNode<K, V> *node,
                            Handle<K, V> *pos) {
  usize height = 0;
  while (usize{node->len} < MIN_LEN && node->parent != nullptr) {
    LeafNode<K, V> *parent = node->parent;
    usize pidx = node->parent_idx;
    bool node_is_right = pidx > 0;
    usize sep = node_is_right ? pidx - 1 : 0;
    LeafNode<K, V> *left = child(parent, sep);
    LeafNode<K, V> *right = child(parent, sep + 1);
    if (usize{left->len} + right->len + 1 <= CAPACITY) {
      usize old_left_len = left->len;
      do_merge(parent, sep, height);
      if (height == 0 && node_is_right)
        *pos = {left, 0, old_left_len + 1 + pos->idx};
      node = parent;
      ++height;
      continue;
    }
    usize count = MIN_LEN - node->len;
    if (node_is_right) {
      bulk_steal_left(parent, sep, height, count);
      if (height == 0)
        pos->idx += count;
    } else {
      bulk_steal_right(parent, sep, height, count);
    }
    break;
  }
  if (root->height > 0 && root->node->len == 0) {
    LeafNode<K, V> *old = root->node;
    root->node = child(old, 0);
    root->node->parent = nullptr;
    root->node->parent_idx = 0;
    free_node(old, root->height);
    --root->height;
  }
}

// Removes pair `kv` into `k`, `v`; returns the leaf edge of the gap it
// leaves.
template <class K, class V>
Handle<K, V> remove_kv(Root<K, V> *root, Handle<K, V> kv, Slot<K> *k,
                       Slot<V> *v) {
  if (kv.height == 0) {
    remove_leaf_kv(kv.node, kv.idx, k, v);
    Handle<K, V> pos{kv.node, 0, kv.idx};
    rebalance_after_remove(root, kv.node, &pos);
    return pos;
  }
  // The predecessor: the last pair of the last leaf left of the pair.
  Handle<K, V> leaf_end = last_leaf_edge(child(kv.node, kv.idx), kv.height - 1);
  LeafNode<K, V> *leaf = leaf_end.node;
  Slot<K> pk;
  Slot<V> pv;
  remove_leaf_kv(leaf, usize{leaf->len} - 1, &pk, &pv);
  // Swap it into the pair's slot; the removed pair is the one swapped out.
  core::marker::relocate_n(kv.node->key_at(kv.idx), 1, &k->value);
  core::marker::relocate_n(kv.node->val_at(kv.idx), 1, &v->value);
  core::marker::relocate_n(&pk.value, 1, kv.node->key_at(kv.idx));
  core::marker::relocate_n(&pv.value, 1, kv.node->val_at(kv.idx));
  Handle<K, V> pos{leaf, 0, leaf->len};
  rebalance_after_remove(root, leaf, &pos);
  // pos is the gap before the predecessor's new place; the removed pair's
  // gap is the one after it.
  Handle<K, V> pred;
  VELK_ASSERT(next_kv(pos, &pred));
  return next_leaf_edge(pred);
}

} // namespace velk::alloc::collections::btree
