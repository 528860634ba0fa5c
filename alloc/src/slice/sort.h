// Sorting element views in place: stable and unstable, by the elements' own
// order, by a comparison, or by a key.
//
//   Vec<Record> rows = ...;
//   velk::sort_by_key(rows.as_mut_slice(), [](const Record &r) { return r.id;
//   }); velk::sort_unstable_by(rows.as_mut_slice(),
//                          [](const Record &a, const Record &b) {
//                            return a.score > b.score;  // "is less" of the
//                            order
//                          });
//
// A comparison is either an "is less" predicate returning bool or a
// three-way comparison returning an ordering (`a <=> b`); it must be a
// strict weak order. The stable forms keep equal elements in their input
// order and take O(n log n) comparisons (linear for input that is already
// sorted or strictly reversed), with scratch of at most half the view plus
// up to 8 MB; the unstable forms sort in place in O(n log n).
//
// Element safety: whatever the comparison does, the view ends holding each
// of its elements exactly once. A comparison that is not a strict weak order
// leaves some permutation, or panics with "user-provided comparison function
// does not correctly implement a total order"; one that throws or panics
// leaves a permutation as the exception passes. Trivially relocatable
// elements (core/src/marker/relocate.h) are moved as bytes; any other
// element type must have a noexcept move constructor, and is sorted through
// a view of pointers to its elements and then moved into place element by
// element, each at most twice (that view is allocated, for the unstable
// forms too).
#pragma once

#include "alloc/src/alloc/alloc_error.h"
#include "alloc/src/alloc/global.h"
#include "alloc/src/alloc/layout.h"
#include "alloc/src/raw_vec/raw_vec.h"
#include "core/src/cxx/concepts.h"
#include "core/src/cxx/new.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/cxx/utility.h"
#include "core/src/marker/relocate.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"
#include "core/src/slice/sort/entry.h"
#include "core/src/slice/sort/shared/relocation.h"

namespace velk::alloc::slice {

namespace detail {

using alloc::Layout;
using alloc::TryReserveError;

// Heap room for `len` elements of T for the length of one sort.
template <class T> class HeapScratch {
public:
  explicit HeapScratch(usize len) : ptr(nullptr), layout(make_layout(len)) {
    if (layout.size() == 0) {
      ptr = static_cast<T *>(static_cast<void *>(alloc::dangling(alignof(T))));
      return;
    }
    void *block = alloc::alloc(layout);
    if (block == nullptr)
      alloc::handle_alloc_error(layout);
    ptr = static_cast<T *>(block);
  }
  HeapScratch(const HeapScratch &) = delete;
  HeapScratch &operator=(const HeapScratch &) = delete;
  ~HeapScratch() {
    if (layout.size() != 0)
      alloc::dealloc(ptr, layout);
  }
  [[nodiscard]] T *as_ptr() { return ptr; }

private:
  static Layout make_layout(usize len) {
    usize bytes = 0;
    if (__builtin_mul_overflow(len, sizeof(T), &bytes) ||
        !Layout::is_size_align_valid(bytes, alignof(T)))
      raw_vec::handle_error(TryReserveError::capacity_overflow());
    return Layout::from_size_align_unchecked(bytes, alignof(T));
  }

  T *ptr;
  Layout layout;
};

template <class F, class T>
concept LessPredicate = requires(F &f, const T &a, const T &b) {
  { f(a, b) } -> cxx::same_as<bool>;
};
template <class F, class T>
concept ThreeWayComparison =
    !LessPredicate<F, T> && requires(F & f, const T &a, const T &b) {
  { f(a, b) < 0 } -> cxx::convertible_to<bool>;
};

// The "is less" predicate of a comparison of either kind.
template <class T, class F> struct LessOf {
  F &compare;
  bool operator()(const T &a, const T &b) {
    if constexpr (LessPredicate<F, T>)
      return compare(a, b);
    else
      return compare(a, b) < 0;
  }
};

template <class T> struct NaturalLess {
  bool operator()(const T &a, const T &b) const { return a < b; }
};

template <class T, class K> struct KeyLess {
  K &key;
  bool operator()(const T &a, const T &b) { return key(a) < key(b); }
};

// The element order seen through pointers to the elements.
template <class T, class F> struct PointeeLess {
  F &is_less;
  bool operator()(T *const &a, T *const &b) { return is_less(*a, *b); }
};

// Moves the elements of v into the order of `order`, whose k-th entry is the
// element that belongs at k, following each cycle of the permutation with
// one element held aside. Moves cannot fail for these types, so nothing can
// interrupt it. Marks each placed slot in `order` by pointing it at itself.
template <class T> void apply_order(T *v, usize len, T **order) {
  for (usize start = 0; start < len; ++start) {
    if (order[start] == v + start)
      continue;
    alignas(T) unsigned char held_bytes[sizeof(T)];
    T *held = static_cast<T *>(static_cast<void *>(held_bytes));
    core::marker::relocate_n(v + start, 1, held);
    usize k = start;
    for (;;) {
      T *from = order[k];
      order[k] = v + k;
      if (from == v + start) {
        core::marker::relocate_n(held, 1, v + k);
        break;
      }
      core::marker::relocate_n(from, 1, v + k);
      k = static_cast<usize>(from - v);
    }
  }
}

template <class T>
concept Sortable = cxx::is_object_v<T> && !cxx::is_const_v<T> &&
                   NothrowRelocatable<T> && cxx::is_nothrow_destructible_v<T>;

template <class T> constexpr void check_sortable() {
  static_assert(Sortable<T>,
                "sorting moves elements while it compares them: T must be "
                "trivially relocatable (trivially copyable, or opted in "
                "with TRIVIALLY_RELOCATABLE, see core/src/marker/relocate.h) "
                "or have a noexcept move constructor");
}

template <class T, class Less> void stable(Slice<T> v, Less &is_less) {
  check_sortable<T>();
  if (v.len() < 2)
    return;
  if constexpr (core::slice::sort::ByteMovable<T>) {
    core::slice::sort::stable_sort<T, HeapScratch<T>>(v.as_ptr(), v.len(),
                                                      is_less);
  } else {
    HeapScratch<T *> order(v.len());
    for (usize i = 0; i < v.len(); ++i)
      order.as_ptr()[i] = v.as_ptr() + i;
    PointeeLess<T, Less> less{is_less};
    core::slice::sort::stable_sort<T *, HeapScratch<T *>>(order.as_ptr(),
                                                          v.len(), less);
    apply_order(v.as_ptr(), v.len(), order.as_ptr());
  }
}

template <class T, class Less> void unstable(Slice<T> v, Less &is_less) {
  check_sortable<T>();
  if (v.len() < 2)
    return;
  if constexpr (core::slice::sort::ByteMovable<T>) {
    core::slice::sort::unstable_sort(v.as_ptr(), v.len(), is_less);
  } else {
    HeapScratch<T *> order(v.len());
    for (usize i = 0; i < v.len(); ++i)
      order.as_ptr()[i] = v.as_ptr() + i;
    PointeeLess<T, Less> less{is_less};
    core::slice::sort::unstable_sort(order.as_ptr(), v.len(), less);
    apply_order(v.as_ptr(), v.len(), order.as_ptr());
  }
}

} // namespace detail

// Sorts v stably by `a < b`.
template <class T> void sort(Slice<T> v) {
  detail::NaturalLess<T> less;
  detail::stable(v, less);
}

// Sorts v stably by a comparison (an "is less" predicate or a three-way
// comparison).
template <class T, class F>
requires detail::LessPredicate<F, T> || detail::ThreeWayComparison<F, T>
void sort_by(Slice<T> v, F compare) {
  detail::LessOf<T, F> less{compare};
  detail::stable(v, less);
}

// Sorts v stably by `key(a) < key(b)`; the key is computed at every
// comparison.
template <class T, class K>
requires requires(K &k, const T &a) { k(a) < k(a); }
void sort_by_key(Slice<T> v, K key) {
  detail::KeyLess<T, K> less{key};
  detail::stable(v, less);
}

// The unstable forms: equal elements may end in any order; no allocation
// for trivially relocatable elements.
template <class T> void sort_unstable(Slice<T> v) {
  detail::NaturalLess<T> less;
  detail::unstable(v, less);
}

template <class T, class F>
requires detail::LessPredicate<F, T> || detail::ThreeWayComparison<F, T>
void sort_unstable_by(Slice<T> v, F compare) {
  detail::LessOf<T, F> less{compare};
  detail::unstable(v, less);
}

template <class T, class K>
requires requires(K &k, const T &a) { k(a) < k(a); }
void sort_unstable_by_key(Slice<T> v, K key) {
  detail::KeyLess<T, K> less{key};
  detail::unstable(v, less);
}

} // namespace velk::alloc::slice

namespace velk {
using alloc::slice::sort;
using alloc::slice::sort_by;
using alloc::slice::sort_by_key;
using alloc::slice::sort_unstable;
using alloc::slice::sort_unstable_by;
using alloc::slice::sort_unstable_by_key;
} // namespace velk
