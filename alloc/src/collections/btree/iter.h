// The iterators of a BTreeMap: borrowing ones over a run of leaf edges (the
// whole map, or a range), forward and backward, and the consuming one that
// frees each node as it leaves it.
#pragma once

#include "alloc/src/collections/btree/insert.h"
#include "alloc/src/collections/btree/navigate.h"
#include "core/src/option.h"

namespace velk::alloc::collections::btree {

// A pair owned by the caller.
template <class K, class V> struct KeyValue {
  K key;
  V value;
};

// A pair borrowed from a map; `V` is const for a shared borrow.
template <class K, class V> struct KeyValueRef {
  const K &key;
  V &value;
};

// Yields the pairs between two leaf edges, front to back. `Val` is V or
// const V. The front and back meet when all are yielded; on a tree whose
// comparison was inconsistent a range stops at the end of the tree.
template <class K, class V, class Val> class Iter {
public:
  using Item = KeyValueRef<K, Val>;

  Iter() : empty(true) {}
  Iter(Handle<K, V> first, Handle<K, V> last)
      : front(first), back(last), empty(first == last) {}

  Option<Item> next() {
    Handle<K, V> kv;
    if (empty || !next_kv(front, &kv)) {
      empty = true;
      return None;
    }
    front = next_leaf_edge(kv);
    empty = front == back;
    return Some(Item{*kv.node->key_at(kv.idx), *kv.node->val_at(kv.idx)});
  }
  Option<Item> next_back() {
    Handle<K, V> kv;
    if (empty || !prev_kv(back, &kv)) {
      empty = true;
      return None;
    }
    back = prev_leaf_edge(kv);
    empty = front == back;
    return Some(Item{*kv.node->key_at(kv.idx), *kv.node->val_at(kv.idx)});
  }

  // C++ iteration: `for (auto [k, v] : map.iter())`.
  class Cursor {
  public:
    explicit Cursor(Iter *iter) : it(iter) { advance(); }
    Item operator*() const { return *cur; }
    Cursor &operator++() {
      advance();
      return *this;
    }
    bool operator==(decltype(nullptr)) const { return cur.is_none(); }

  private:
    void advance() { cur = it->next(); }
    Iter *it;
    Option<Item> cur;
  };
  Cursor begin() { return Cursor(this); }
  decltype(nullptr) end() { return nullptr; }

private:
  Handle<K, V> front{};
  Handle<K, V> back{};
  bool empty;
};

// Owns the nodes of a map and yields its pairs in order, freeing every node
// once it is passed; dropping it drops the pairs not yet yielded.
template <class K, class V> class IntoIter {
public:
  IntoIter(Root<K, V> root, usize count) : length(count) {
    if (root.node != nullptr)
      front = first_leaf_edge(root.node, root.height);
    else
      front = {nullptr, 0, 0};
  }
  IntoIter(IntoIter &&o) : front(o.front), length(o.length) {
    o.front = {nullptr, 0, 0};
    o.length = 0;
  }
  IntoIter(const IntoIter &) = delete;
  IntoIter &operator=(const IntoIter &) = delete;
  ~IntoIter() {
    while (length > 0) {
      Slot<K> k;
      Slot<V> v;
      dying_next(&k, &v);
      k.value.~K();
      v.value.~V();
    }
    deallocate_rest();
  }

  [[nodiscard]] usize len() const { return length; }

  Option<KeyValue<K, V>> next() {
    if (length == 0) {
      deallocate_rest();
      return None;
    }
    Slot<K> k;
    Slot<V> v;
    dying_next(&k, &v);
    Option<KeyValue<K, V>> out(Some(KeyValue<K, V>{
        static_cast<K &&>(k.value), static_cast<V &&>(v.value)}));
    k.value.~K();
    v.value.~V();
    return out;
  }

private:
  // Moves the next pair out into `k`, `v`, freeing the nodes left behind.
  void dying_next(Slot<K> *k, Slot<V> *v) {
    Handle<K, V> e = front;
    while (e.idx == e.node->len) {
      LeafNode<K, V> *parent = e.node->parent;
      usize pidx = e.node->parent_idx;
      free_node(e.node, e.height);
      if (parent == nullptr)
        core::panicking::panic(
            "internal error: entered unreachable code: length past the end");
      e = {parent, e.height + 1, pidx};
    }
    core::marker::relocate_n(e.node->key_at(e.idx), 1, &k->value);
    core::marker::relocate_n(e.node->val_at(e.idx), 1, &v->value);
    --length;
    front = next_leaf_edge(e);
  }
  // Frees the nodes from the front leaf up to the root.
  void deallocate_rest() {
    LeafNode<K, V> *node = front.node;
    usize height = front.height;
    while (node != nullptr) {
      LeafNode<K, V> *parent = node->parent;
      free_node(node, height);
      node = parent;
      ++height;
    }
    front = {nullptr, 0, 0};
  }

  Handle<K, V> front;
  usize length;
};

} // namespace velk::alloc::collections::btree
