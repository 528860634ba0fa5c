// An ordered set: a BTreeMap whose values are empty.
//
//   BTreeSet<u64> s;
//   s.insert(3);
//   bool had = s.contains(3);
#pragma once

#include "alloc/src/collections/btree/map.h"

namespace velk::alloc::collections::btree {

// The value every key of a set maps to.
struct SetValue {};

// Each operation forwards to the single map, with elements as its keys: lookups, order and size
// are the map's own, and the methods here only drop the empty value from what comes back. An
// element is reached only through a const reference, since changing one in place could break the
// order the tree is searched by.
template <class T> class BTreeSet {
  using Map = BTreeMap<T, SetValue>;

public:
  // Yields the elements in order.
  class Iter {
  public:
    explicit Iter(typename Map::Iter inner) : it(inner) {}
    Option<const T &> next() {
      auto kv = it.next();
      if (kv.is_none())
        return None;
      return SomeRef(kv.as_ptr()->key);
    }
    // Draws on the same underlying iterator as next(), so calls to the two can be mixed and share
    // one remaining range.
    Option<const T &> next_back() {
      auto kv = it.next_back();
      if (kv.is_none())
        return None;
      return SomeRef(kv.as_ptr()->key);
    }

  private:
    typename Map::Iter it;
  };

  // Holds only while map, the sole data member, can itself be moved by copying its bytes.
  static constexpr bool TRIVIALLY_RELOCATABLE = true;

  [[nodiscard]] usize len() const { return map.len(); }
  [[nodiscard]] bool is_empty() const { return map.is_empty(); }
  void clear() { map.clear(); }

  // Whether `value` was absent (and is now present).
  bool insert(T value) {
    // One entry serves both the test and the insertion. On an equal element the function returns
    // before or_insert, so a second insert(3) gives false and adds nothing.
    auto e = map.entry(static_cast<T &&>(value));
    if (e.is_occupied())
      return false;
    e.or_insert(SetValue{});
    return true;
  }
  template <class Q>
  requires ComparableWith<Q, T>
  [[nodiscard]] bool contains(const Q &q) const { return map.contains_key(q); }
  template <class Q>
  requires ComparableWith<Q, T> Option<const T &> get(const Q &q)
  const {
    // The result refers to the stored element, not to q, which may be of another type.
    auto kv = map.get_key_value(q);
    if (kv.is_none())
      return None;
    return SomeRef(kv.as_ptr()->key);
  }
  // Whether `q` was present.
  template <class Q>
  requires ComparableWith<Q, T>
  bool remove(const Q &q) { return map.remove(q).is_some(); }
  Option<T> pop_first() { return key_of(map.pop_first()); }
  Option<T> pop_last() { return key_of(map.pop_last()); }
  Option<const T &> first() const {
    auto kv = map.first_key_value();
    if (kv.is_none())
      return None;
    return SomeRef(kv.as_ptr()->key);
  }
  Option<const T &> last() const {
    auto kv = map.last_key_value();
    if (kv.is_none())
      return None;
    return SomeRef(kv.as_ptr()->key);
  }
  Iter iter() const { return Iter(map.iter()); }
  // A Bound holds a pointer to its key, so both keys must still be alive at the call. Over 1, 2,
  // 4, 5, included(2) to excluded(5) yields 2 and 4.
  template <class Q>
  requires ComparableWith<Q, T> Iter range(Bound<Q> lo, Bound<Q> hi)
  const { return Iter(map.range(lo, hi)); }
  template <class F> void retain(F &&f) {
    // f is captured by reference, so state it gathers stays in the caller's object.
    map.retain([&f](const T &k, SetValue &) { return f(k); });
  }
  void append(BTreeSet &other) { map.append(other.map); }

private:
  friend struct Inspect;
  // Takes the pair by value, so the key can be moved out of it and T need not be copyable.
  static Option<T> key_of(Option<KeyValue<T, SetValue>> kv) {
    if (kv.is_none())
      return None;
    return Some(static_cast<T &&>(kv.as_ptr()->key));
  }
  Map map;
};

} // namespace velk::alloc::collections::btree

namespace velk::core::fmt {
// A set with one entry per element, in order.
template <class T> struct Debug<alloc::collections::btree::BTreeSet<T>> {
  static Result fmt(const alloc::collections::btree::BTreeSet<T> &s,
                    Formatter &f) {
    DebugSet d = f.debug_set();
    auto it = s.iter();
    while (auto k = it.next())
      d.entry(*k);
    // Only this result is returned, so it has to follow the last entry.
    return d.finish();
  }
};
} // namespace velk::core::fmt

namespace velk::alloc::collections {
using btree::BTreeSet;
} // namespace velk::alloc::collections

namespace velk {
using alloc::collections::BTreeSet;
} // namespace velk
