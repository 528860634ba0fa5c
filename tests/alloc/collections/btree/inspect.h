// White-box checks of a BTreeMap's tree: order, fill, equal leaf depth,
// parent links and indices, alignment and the stored length.
#pragma once

#include <string>

#include "alloc/src/collections/btree/map.h"
#include "alloc/src/collections/btree/set.h"

namespace velk::alloc::collections::btree {

// Gives tests access to a map's private root and verifies the whole tree in one recursive in-order
// walk. check() handles the missing root and the root's parent link, then Walk visits the nodes,
// carrying the pair count and the previous key from one node to the next. The first fault found
// ends the walk and comes back as text.
struct Inspect {
  template <class K, class V> static Root<K, V> root(const BTreeMap<K, V> &m) {
    return m.root;
  }
  template <class T>
  static const BTreeMap<T, SetValue> &map(const BTreeSet<T> &s) {
    return s.map;
  }

  // "" when every invariant holds, else the first one broken. With
  // `ordered` false (an inconsistent comparison) the key order is not
  // checked.
  template <class K, class V>
  static std::string check(const BTreeMap<K, V> &m, bool ordered = true) {
    Root<K, V> r = m.root;
    // A map without a root is valid as long as its length is 0.
    if (r.node == nullptr)
      return m.length == 0 ? ""
                           : "no root but length " + std::to_string(m.length);
    if (r.node->parent != nullptr)
      return "root has a parent";
    Walk<K, V> w;
    w.ordered = ordered;
    std::string fault = w.node(r.node, r.height, true);
    if (!fault.empty())
      return fault;
    // Compared last, since the count is complete only after a walk without faults.
    if (w.count != m.length)
      return "length " + std::to_string(m.length) + " but " +
             std::to_string(w.count) + " pairs";
    return "";
  }

private:
  template <class K, class V> struct Walk {
    bool ordered = true;
    usize count = 0;
    // Points at the key visited before this one, often in another node, so separators are compared
    // with their neighbours in the leaves too.
    const K *last = nullptr;

    std::string node(LeafNode<K, V> *n, usize height, bool is_root) {
      auto addr = reinterpret_cast<uintptr_t>(n);
      if (addr % alignof(K) != 0 || addr % alignof(V) != 0 ||
          reinterpret_cast<uintptr_t>(n->key_at(0)) % alignof(K) != 0 ||
          reinterpret_cast<uintptr_t>(n->val_at(0)) % alignof(V) != 0)
        return "misaligned node";
      // Tested before the loop, which trusts `len` to index pairs and children.
      if (n->len > CAPACITY)
        return "node over capacity";
      if (!is_root && n->len < MIN_LEN)
        return "non-root node with " + std::to_string(n->len) + " pairs";
      if (is_root && height > 0 && n->len == 0)
        return "empty internal root";
      // A node with `len` pairs has `len` + 1 children, hence `<=`: child i comes before pair i,
      // and the last round has a child only.
      for (usize i = 0; i <= n->len; ++i) {
        if (height > 0) {
          LeafNode<K, V> *c = child(n, i);
          if (c->parent != as_internal(n) || c->parent_idx != i)
            return "child " + std::to_string(i) + " links back wrongly";
          std::string f = node(c, height - 1, false);
          if (!f.empty())
            return f;
        }
        if (i < n->len) {
          const K *k = n->key_at(i);
          // Strictly less, so duplicate keys are a fault as well.
          if (ordered && last != nullptr && !(compare_keys(*last, *k) < 0))
            return "keys out of order at pair " + std::to_string(count);
          last = k;
          ++count;
        }
      }
      return "";
    }
  };
};

} // namespace velk::alloc::collections::btree
