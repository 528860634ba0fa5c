// The entry of the stable sort: the scratch buffer and the drift sort.
#pragma once

#include "core/src/cxx/concepts.h"
#include "core/src/primitive.h"
#include "core/src/slice/sort/shared/relocation.h"
#include "core/src/slice/sort/shared/smallsort.h"
#include "core/src/slice/sort/stable/drift.h"

namespace velk::core::slice::sort::stable {

// Uninitialised room for elements on the heap, owned for one sort: built
// with the element count, freed on destruction. The layer that owns the
// heap supplies it (alloc/src/slice/sort.h).
template <class Buf, class T>
concept ScratchBuffer = cxx::is_constructible_v<Buf, usize> &&
    requires(Buf &b) {
  { b.as_ptr() } -> cxx::same_as<T *>;
};

// The heap scratch, in bytes, above which only half the view is allocated.
inline constexpr usize MAX_FULL_ALLOC_BYTES = 8'000'000;

// How many elements of scratch a stable sort of `len` elements of `size`
// bytes takes: the whole view while that stays under 8 MB, and never less
// than half the view (the merges need it) or the small sort's 48.
[[nodiscard]] constexpr usize scratch_len(usize len, usize size) {
  const usize max_full_alloc = MAX_FULL_ALLOC_BYTES / (size == 0 ? 1 : size);
  const usize half_up = len - len / 2;
  const usize full = len < max_full_alloc ? len : max_full_alloc;
  usize n = half_up > full ? half_up : full;
  const usize min = shared::smallsort::SMALL_SORT_GENERAL_SCRATCH_LEN;
  return n > min ? n : min;
}

// Sorts v[..len] stably, len >= 2, with the scratch in a 4096-byte stack
// area when it fits there and otherwise in a `Buf` for the sort.
template <ByteMovable T, class Buf, class F>
requires ScratchBuffer<Buf, T>
void driftsort_main(T *v, usize len, F &is_less) {
  constexpr usize STACK_BYTES = shared::smallsort::MAX_STACK_ARRAY_SIZE;
  constexpr usize STACK_LEN = STACK_BYTES / sizeof(T);
  const usize alloc_len = scratch_len(len, sizeof(T));
  // Twice the small sort's reach: views this short are sorted in 32-element
  // pieces at once rather than gathered for the quicksort.
  const bool eager_sort =
      len <= 2 * shared::smallsort::SMALL_SORT_GENERAL_THRESHOLD;
  if constexpr (STACK_LEN > 0) {
    if (alloc_len <= STACK_LEN) {
      SlotArray<T, STACK_LEN> stack;
      drift::sort(v, len, stack.get(), STACK_LEN, eager_sort, is_less);
      return;
    }
  }
  Buf heap(alloc_len);
  drift::sort(v, len, heap.as_ptr(), alloc_len, eager_sort, is_less);
}

} // namespace velk::core::slice::sort::stable
