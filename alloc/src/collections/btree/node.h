// The nodes of the B-tree behind BTreeMap and BTreeSet.
//
// A node holds up to CAPACITY key-value pairs in sorted order; an internal
// node adds CAPACITY + 1 child links. Every node but the root holds at least
// MIN_LEN pairs, every leaf sits at the same depth, and each child links
// back to its parent with the slot that holds it (`parent_idx`).
//
// Keys and values are moved between slots with core::marker::relocate_n:
// as bytes for trivially relocatable types, one by one with their (noexcept)
// move constructors otherwise. The tree therefore only takes types whose
// relocation cannot fail; a move that may throw is refused at compile time,
// so no structural change of the tree ever has a failure point half-way.
// Nodes are laid out by the compiler and allocated with their own
// alignment, so over-aligned keys and values sit on aligned addresses.
#pragma once

#include "alloc/src/alloc/global.h"
#include "alloc/src/alloc/layout.h"
#include "core/src/cxx/new.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/macros/assert.h"
#include "core/src/marker/relocate.h"
#include "core/src/panicking.h"
#include "core/src/primitive.h"

namespace velk::alloc::collections::btree {

inline constexpr usize B = 6;
// Pairs a node holds at most.
inline constexpr usize CAPACITY = 2 * B - 1;
// Pairs every node but the root holds at least.
inline constexpr usize MIN_LEN = B - 1;
// The split rule's centre pair and the edges either side of it.
inline constexpr usize KV_IDX_CENTER = B - 1;
inline constexpr usize EDGE_IDX_LEFT_OF_CENTER = B - 1;
inline constexpr usize EDGE_IDX_RIGHT_OF_CENTER = B;

// The element types a node can hold: relocated without a way to fail and
// destroyed without one.
template <class T>
concept NodeElement =
    NothrowRelocatable<T> && cxx::is_nothrow_destructible_v<T>;

// Storage for one T that is constructed and destroyed by hand.
template <class T> union Slot {
  T value;
  Slot() {}
  ~Slot() {}
};

// Destroys the value in a slot unless released: holds a value taken out of
// or bound for a node across a step that may unwind.
template <class T> class SlotGuard {
public:
  explicit SlotGuard(Slot<T> *held) : slot(held) {}
  SlotGuard(const SlotGuard &) = delete;
  SlotGuard &operator=(const SlotGuard &) = delete;
  ~SlotGuard() {
    if (slot != nullptr)
      slot->value.~T();
  }
  void release() { slot = nullptr; }

private:
  Slot<T> *slot;
};

template <class K, class V> struct InternalNode;

template <class K, class V> struct LeafNode {
  InternalNode<K, V> *parent;
  u16 parent_idx;
  u16 len;
  Slot<K> keys[CAPACITY];
  Slot<V> vals[CAPACITY];

  // Slot i, or the end of the slots for i == CAPACITY.
  K *key_at(usize i) { return static_cast<K *>(static_cast<void *>(keys + i)); }
  V *val_at(usize i) { return static_cast<V *>(static_cast<void *>(vals + i)); }
};

template <class K, class V> struct InternalNode : LeafNode<K, V> {
  LeafNode<K, V> *edges[CAPACITY + 1];
};

// The internal node behind `node` (every node of height > 0 is one).
template <class K, class V>
InternalNode<K, V> *as_internal(LeafNode<K, V> *node) {
  return static_cast<InternalNode<K, V> *>(node);
}

template <class K, class V> LeafNode<K, V> *new_leaf() {
  alloc::Layout layout = alloc::Layout::of<LeafNode<K, V>>();
  void *p = alloc::alloc(layout);
  if (p == nullptr)
    alloc::handle_alloc_error(layout);
  auto *node = ::new (p) LeafNode<K, V>;
  node->parent = nullptr;
  node->parent_idx = 0;
  node->len = 0;
  return node;
}

template <class K, class V> LeafNode<K, V> *new_internal() {
  alloc::Layout layout = alloc::Layout::of<InternalNode<K, V>>();
  void *p = alloc::alloc(layout);
  if (p == nullptr)
    alloc::handle_alloc_error(layout);
  auto *node = ::new (p) InternalNode<K, V>;
  node->parent = nullptr;
  node->parent_idx = 0;
  node->len = 0;
  return node;
}

// Frees a node whose pairs have all been moved out or destroyed.
template <class K, class V> void free_node(LeafNode<K, V> *node, usize height) {
  if (height == 0)
    alloc::dealloc(node, alloc::Layout::of<LeafNode<K, V>>());
  else
    alloc::dealloc(as_internal(node), alloc::Layout::of<InternalNode<K, V>>());
}

template <class K, class V>
LeafNode<K, V> *child(LeafNode<K, V> *node, usize i) {
  return as_internal(node)->edges[i];
}

// Makes children first..last (inclusive) of `node` link back to it.
template <class K, class V>
void correct_children(LeafNode<K, V> *node, usize first, usize last) {
  InternalNode<K, V> *in = as_internal(node);
  for (usize i = first; i <= last; ++i) {
    in->edges[i]->parent = in;
    in->edges[i]->parent_idx = static_cast<u16>(i);
  }
}

// Moves `count` pairs starting at `from` of one node to `to` of another (or
// the same) node.
template <class K, class V>
void move_kvs(LeafNode<K, V> *src, usize from, LeafNode<K, V> *dst, usize to,
              usize count) {
  core::marker::relocate_n(src->key_at(from), count, dst->key_at(to));
  core::marker::relocate_n(src->val_at(from), count, dst->val_at(to));
}

template <class K, class V>
void move_edges(LeafNode<K, V> *src, usize from, LeafNode<K, V> *dst, usize to,
                usize count) {
  if (count == 0)
    return;
  __builtin_memmove(as_internal(dst)->edges + to,
                    as_internal(src)->edges + from,
                    count * sizeof(LeafNode<K, V> *));
}

// A position in a node: a pair (KV, idx < len) or the gap before pair idx
// (Edge, idx <= len), with the node's height.
template <class K, class V> struct Handle {
  LeafNode<K, V> *node;
  usize height;
  usize idx;
  friend bool operator==(const Handle &, const Handle &) = default;
};

// Nodes allocated before a change so that the change itself cannot fail
// half-way; whatever is left is freed when the pool goes.
template <class K, class V> class NodePool {
public:
  static constexpr usize MAX = 48;
  NodePool() = default;
  NodePool(const NodePool &) = delete;
  NodePool &operator=(const NodePool &) = delete;
  ~NodePool() {
    for (usize i = 0; i < count; ++i)
      free_node(nodes[i], heights[i] == 0 ? 0 : 1);
  }
  void reserve(bool leaf) {
    VELK_ASSERT(count < MAX);
    nodes[count] = leaf ? new_leaf<K, V>() : new_internal<K, V>();
    heights[count] = leaf ? 0 : 1;
    ++count;
  }
  LeafNode<K, V> *take(bool leaf) {
    for (usize i = 0; i < count; ++i) {
      if ((heights[i] == 0) == leaf) {
        LeafNode<K, V> *n = nodes[i];
        nodes[i] = nodes[count - 1];
        heights[i] = heights[count - 1];
        --count;
        return n;
      }
    }
    core::panicking::panic(
        "internal error: entered unreachable code: node pool empty");
  }

private:
  LeafNode<K, V> *nodes[MAX];
  u8 heights[MAX];
  usize count = 0;
};

} // namespace velk::alloc::collections::btree
