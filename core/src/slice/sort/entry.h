// The two sorts of a view of byte-movable elements under an "is less"
// predicate: stable (drift sort) and unstable (ipnsort). Views of up to 20
// elements go to insertion sort, which beats both there.
//
// `is_less(a, b)` must be a strict weak order for a sorted result. When it is
// not, the view still ends as a permutation of its elements, or the sort
// panics with "user-provided comparison function does not correctly
// implement a total order"; nothing is lost, duplicated or read out of
// bounds. A predicate that unwinds leaves a permutation too.
#pragma once

#include "core/src/primitive.h"
#include "core/src/slice/sort/shared/relocation.h"
#include "core/src/slice/sort/shared/smallsort.h"
#include "core/src/slice/sort/stable/driftsort_main.h"
#include "core/src/slice/sort/unstable/ipnsort.h"

namespace velk::core::slice::sort {

inline constexpr usize INSERTION_SORT_MAX_LEN = 20;

// `Buf` is the heap scratch the stable sort falls back to when the stack
// area is too small (see stable::ScratchBuffer).
template <ByteMovable T, class Buf, class F>
requires stable::ScratchBuffer<Buf, T>
void stable_sort(T *v, usize len, F &is_less) {
  if (len < 2)
    return;
  if (len <= INSERTION_SORT_MAX_LEN) {
    shared::smallsort::insertion_sort_shift_left(v, len, 1, is_less);
    return;
  }
  stable::driftsort_main<T, Buf>(v, len, is_less);
}

template <ByteMovable T, class F>
void unstable_sort(T *v, usize len, F &is_less) {
  if (len < 2)
    return;
  if (len <= INSERTION_SORT_MAX_LEN) {
    shared::smallsort::insertion_sort_shift_left(v, len, 1, is_less);
    return;
  }
  unstable::ipnsort(v, len, is_less);
}

} // namespace velk::core::slice::sort
