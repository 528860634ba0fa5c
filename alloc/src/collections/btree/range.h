// Bounds of a range of keys and the leaf edges where they fall.
#pragma once

#include "alloc/src/collections/btree/navigate.h"
#include "alloc/src/collections/btree/search.h"
#include "core/src/panicking.h"

namespace velk::alloc::collections::btree {

// One end of a range: a key included, a key excluded, or no limit.
template <class Q> struct Bound {
  enum class Kind : u8 { Included, Excluded, Unbounded };
  Kind kind;
  const Q *key;

  static Bound included(const Q &q) { return {Kind::Included, &q}; }
  static Bound excluded(const Q &q) { return {Kind::Excluded, &q}; }
  static Bound unbounded() { return {Kind::Unbounded, nullptr}; }
};

// The leaf edge reached by descending with `key`: at each node, the gap
// before the first key above it, or before an equal one when
// `stop_at_equal`.
template <class K, class V, class Q>
Handle<K, V> edge_for(LeafNode<K, V> *node, usize height, const Q &key,
                      bool stop_at_equal) {
  for (;;) {
    usize idx = 0;
    usize len = node->len;
    while (idx < len) {
      int c = compare_keys(key, *node->key_at(idx));
      if (c < 0 || (c == 0 && stop_at_equal))
        break;
      ++idx;
    }
    if (height == 0)
      return {node, 0, idx};
    node = child(node, idx);
    --height;
  }
}

// The leaf edge of the gap before the first key the lower bound admits.
template <class K, class V, class Q>
Handle<K, V> lower_edge(LeafNode<K, V> *node, usize height, Bound<Q> lo) {
  if (lo.kind == Bound<Q>::Kind::Unbounded)
    return first_leaf_edge(node, height);
  return edge_for(node, height, *lo.key, lo.kind == Bound<Q>::Kind::Included);
}

// The leaf edge of the gap after the last key the upper bound admits.
template <class K, class V, class Q>
Handle<K, V> upper_edge(LeafNode<K, V> *node, usize height, Bound<Q> hi) {
  if (hi.kind == Bound<Q>::Kind::Unbounded)
    return last_leaf_edge(node, height);
  return edge_for(node, height, *hi.key, hi.kind == Bound<Q>::Kind::Excluded);
}

// Panics on bounds that admit nothing in a way no order can: a start above
// the end, or one key excluded at both ends.
template <class Q> void check_range(Bound<Q> lo, Bound<Q> hi) {
  using Kind = typename Bound<Q>::Kind;
  if (lo.kind == Kind::Unbounded || hi.kind == Kind::Unbounded)
    return;
  int c = compare_keys(*lo.key, *hi.key);
  if (c > 0)
    core::panicking::panic("range start is greater than range end in BTreeMap");
  if (c == 0 && lo.kind == Kind::Excluded && hi.kind == Kind::Excluded)
    core::panicking::panic(
        "range start and end are equal and excluded in BTreeMap");
}

} // namespace velk::alloc::collections::btree
