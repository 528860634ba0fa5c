// Search in the B-tree: a linear scan of each node's keys from the front,
// descending at the edge where the probe falls.
#pragma once

#include "alloc/src/collections/btree/node.h"
#include "core/src/cxx/compare.h"

namespace velk::alloc::collections::btree {

// The three-way comparison of a probe with a key: negative, zero or
// positive. Uses `<=>` where the types have it, else `<` both ways.
template <class Q, class K> int compare_keys(const Q &q, const K &k) {
  if constexpr (requires { q <=> k; }) {
    auto c = q <=> k;
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  } else {
    if (q < k)
      return -1;
    if (k < q)
      return 1;
    return 0;
  }
}

// Whether a probe of type Q can be compared with keys of type K.
template <class Q, class K>
concept ComparableWith = requires(const Q &q, const K &k) {
  compare_keys(q, k);
};

enum class SearchResult { Found, GoDown };

// The index of the first key not less than `q` in `node`, and whether it is
// equal.
template <class K, class V, class Q>
usize find_key_index(LeafNode<K, V> *node, const Q &q, bool *found) {
  usize len = node->len;
  for (usize i = 0; i < len; ++i) {
    int c = compare_keys(q, *node->key_at(i));
    if (c > 0)
      continue;
    *found = c == 0;
    return i;
  }
  *found = false;
  return len;
}

// Descends from (node, height) to the pair equal to `q` (Found, a KV
// handle) or the leaf edge where it would be inserted (GoDown).
template <class K, class V, class Q>
SearchResult search_tree(LeafNode<K, V> *node, usize height, const Q &q,
                         Handle<K, V> *out) {
  for (;;) {
    bool found = false;
    usize idx = find_key_index(node, q, &found);
    if (found) {
      *out = {node, height, idx};
      return SearchResult::Found;
    }
    if (height == 0) {
      *out = {node, 0, idx};
      return SearchResult::GoDown;
    }
    node = child(node, idx);
    --height;
  }
}

} // namespace velk::alloc::collections::btree
