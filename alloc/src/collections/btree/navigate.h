// Moving between the leaf edges of a B-tree in key order.
//
// Every gap between two neighbouring pairs (and before the first, after the
// last) is exactly one leaf edge, so a position is a leaf edge and two
// positions are equal when their edges are.
#pragma once

#include "alloc/src/collections/btree/node.h"

namespace velk::alloc::collections::btree {

template <class K, class V>
Handle<K, V> first_leaf_edge(LeafNode<K, V> *node, usize height) {
  while (height > 0) {
    node = child(node, 0);
    --height;
  }
  return {node, 0, 0};
}

template <class K, class V>
Handle<K, V> last_leaf_edge(LeafNode<K, V> *node, usize height) {
  while (height > 0) {
    node = child(node, node->len);
    --height;
  }
  return {node, 0, node->len};
}

// The pair right of leaf edge `e`, ascending as far as needed; false at the
// end of the tree.
template <class K, class V> bool next_kv(Handle<K, V> e, Handle<K, V> *kv) {
  while (e.idx == e.node->len) {
    if (e.node->parent == nullptr)
      return false;
    e = {e.node->parent, e.height + 1, e.node->parent_idx};
  }
  *kv = e;
  return true;
}

// The pair left of leaf edge `e`; false at the start of the tree.
template <class K, class V> bool prev_kv(Handle<K, V> e, Handle<K, V> *kv) {
  while (e.idx == 0) {
    if (e.node->parent == nullptr)
      return false;
    e = {e.node->parent, e.height + 1, e.node->parent_idx};
  }
  *kv = {e.node, e.height, e.idx - 1};
  return true;
}

// The leaf edge right after pair `kv`.
template <class K, class V> Handle<K, V> next_leaf_edge(Handle<K, V> kv) {
  if (kv.height == 0)
    return {kv.node, 0, kv.idx + 1};
  return first_leaf_edge(child(kv.node, kv.idx + 1), kv.height - 1);
}

// The leaf edge right before pair `kv`.
template <class K, class V> Handle<K, V> prev_leaf_edge(Handle<K, V> kv) {
  if (kv.height == 0)
    return {kv.node, 0, kv.idx};
  return last_leaf_edge(child(kv.node, kv.idx), kv.height - 1);
}

} // namespace velk::alloc::collections::btree
