// The small sorts that finish short views for both quicksorts, and the
// insertion sort the sort entries use for the shortest views.
//
// The general small sort sorts each half of the view into a scratch buffer
// (the first 8 or 4 elements of a half by a sorting network, the rest by
// insertion) and merges the halves back from both ends at once. Elements
// are picked by selecting pointers, not by branching on the comparison, so
// the hot loops have no data-dependent jumps.
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/slice/sort/shared/relocation.h"

namespace velk::core::slice::sort::shared::smallsort {

// Views up to this length are finished by the general small sort.
inline constexpr usize SMALL_SORT_GENERAL_THRESHOLD = 32;
// Its scratch: the view plus the 16 elements the two 8-element networks use.
inline constexpr usize SMALL_SORT_GENERAL_SCRATCH_LEN =
    SMALL_SORT_GENERAL_THRESHOLD + 16;
// Elements too large for a 48-element scratch on the stack are finished by
// insertion sort up to this length instead.
inline constexpr usize SMALL_SORT_FALLBACK_THRESHOLD = 16;
// The most stack the sorts take for scratch in one frame.
inline constexpr usize MAX_STACK_ARRAY_SIZE = 4096;

// Whether the unstable sort finishes short views of T with the general small
// sort, whose scratch lives on the stack.
template <class T>
inline constexpr bool UNSTABLE_USES_GENERAL_SMALL_SORT =
    sizeof(T) * SMALL_SORT_GENERAL_SCRATCH_LEN <= MAX_STACK_ARRAY_SIZE;

template <class T>
inline constexpr usize UNSTABLE_SMALL_SORT_THRESHOLD =
    UNSTABLE_USES_GENERAL_SMALL_SORT<T> ? SMALL_SORT_GENERAL_THRESHOLD
                                        : SMALL_SORT_FALLBACK_THRESHOLD;

// Panics with "user-provided comparison function does not correctly
// implement a total order": a merge found its inputs inconsistent with the
// order the comparison claimed. The view still holds a permutation of its
// elements when the panic unwinds.
[[noreturn]] VELK_EXPORT void panic_on_ord_violation();

// Moves v[tail] left past every predecessor in v[begin..tail) that it is
// less than; v[begin..tail) is sorted.
template <ByteMovable T, class F>
void insert_tail(T *begin, T *tail, F &is_less) {
  T *sift = tail - 1;
  if (!is_less(*tail, *sift))
    return;
  Slot<T> tmp;
  copy_one(tail, tmp.get());
  // The lifted element goes back into the gap however this ends.
  CopyOnExit<T> gap{tmp.get(), tail, 1};
  for (;;) {
    copy_one(sift, gap.dst);
    gap.dst = sift;
    if (sift == begin)
      break;
    --sift;
    if (!is_less(*tmp.get(), *sift))
      break;
  }
}

// Sorts v[..len] whose first `offset` elements are sorted, 1 <= offset <=
// len, by inserting each later element.
template <ByteMovable T, class F>
void insertion_sort_shift_left(T *v, usize len, usize offset, F &is_less) {
  for (usize i = offset; i < len; ++i)
    insert_tail(v, v + i, is_less);
}

// Sorts the four elements at v into dst, stably, with five comparisons and
// one copy of each element. v is only read.
template <ByteMovable T, class F>
void sort4_stable(const T *v, T *dst, F &is_less) {
  const bool c1 = is_less(v[1], v[0]);
  const bool c2 = is_less(v[3], v[2]);
  const T *a = v + c1;
  const T *b = v + !c1;
  const T *c = v + 2 + c2;
  const T *d = v + 2 + !c2;
  // a <= b and c <= d; a and c are the candidates for the minimum, b and d
  // for the maximum, and the two left over are ordered last.
  const bool c3 = is_less(*c, *a);
  const bool c4 = is_less(*d, *b);
  const T *min = c3 ? c : a;
  const T *max = c4 ? b : d;
  const T *unknown_left = c3 ? a : (c4 ? c : b);
  const T *unknown_right = c4 ? d : (c3 ? b : c);
  const bool c5 = is_less(*unknown_right, *unknown_left);
  const T *lo = c5 ? unknown_right : unknown_left;
  const T *hi = c5 ? unknown_left : unknown_right;
  copy_one(min, dst);
  copy_one(lo, dst + 1);
  copy_one(hi, dst + 2);
  copy_one(max, dst + 3);
}

template <ByteMovable T, class F>
void bidirectional_merge(const T *v, usize len, T *dst, F &is_less);

// Sorts the eight elements at v into dst, stably; tmp is room for eight.
template <ByteMovable T, class F>
void sort8_stable(const T *v, T *dst, T *tmp, F &is_less) {
  sort4_stable(v, tmp, is_less);
  sort4_stable(v + 4, tmp + 4, is_less);
  bidirectional_merge(tmp, 8, dst, is_less);
}

// Merges the sorted halves v[..len/2] and v[len/2..len] into dst, taking
// one element at the front and one at the back per step. Ties keep the left
// element first. v is only read. Panics through panic_on_ord_violation when
// the two ends do not meet, which only an inconsistent order can cause; dst
// then holds some elements twice, so the caller must be able to restore it.
template <ByteMovable T, class F>
void bidirectional_merge(const T *v, usize len, T *dst, F &is_less) {
  const usize half = len / 2;
  const T *left = v;
  const T *right = v + half;
  T *out = dst;
  const T *left_rev = v + half - 1;
  const T *right_rev = v + len - 1;
  T *out_rev = dst + len - 1;
  for (usize i = 0; i < half; ++i) {
    const bool take_right = is_less(*right, *left);
    copy_one(take_right ? right : left, out);
    right += take_right;
    left += !take_right;
    ++out;

    const bool take_left = is_less(*right_rev, *left_rev);
    copy_one(take_left ? left_rev : right_rev, out_rev);
    left_rev -= take_left;
    right_rev -= !take_left;
    --out_rev;
  }
  const T *left_end = left_rev + 1;
  const T *right_end = right_rev + 1;
  if (len % 2 != 0) {
    const bool left_nonempty = left < left_end;
    copy_one(left_nonempty ? left : right, out);
    left += left_nonempty;
    right += !left_nonempty;
  }
  if (!(left == left_end && right == right_end))
    panic_on_ord_violation();
}

// On leaving its scope unless disarmed, copies the whole scratch back over
// the view: the scratch holds every element while a merge writes the view.
template <ByteMovable T> struct RestoreFromScratch {
  const T *scratch;
  T *v;
  usize len;
  bool armed = true;
  RestoreFromScratch(const T *from, T *to, usize count)
      : scratch(from), v(to), len(count) {}
  RestoreFromScratch(const RestoreFromScratch &) = delete;
  RestoreFromScratch &operator=(const RestoreFromScratch &) = delete;
  ~RestoreFromScratch() {
    if (armed)
      copy_nonoverlapping(scratch, v, len);
  }
};

// Sorts v[..len], len <= 32, stably, through `scratch`, which has room for
// len + 16 elements.
template <ByteMovable T, class F>
void small_sort_general_with_scratch(T *v, usize len, T *scratch, F &is_less) {
  if (len < 2)
    return;
  const usize half = len / 2;
  usize presorted;
  // While the halves are built in the scratch the view is only read, so a
  // comparison that unwinds leaves it intact.
  if (sizeof(T) <= 16 && len >= 16) {
    sort8_stable(v, scratch, scratch + len, is_less);
    sort8_stable(v + half, scratch + half, scratch + len + 8, is_less);
    presorted = 8;
  } else if (len >= 8) {
    sort4_stable(v, scratch, is_less);
    sort4_stable(v + half, scratch + half, is_less);
    presorted = 4;
  } else {
    copy_one(v, scratch);
    copy_one(v + half, scratch + half);
    presorted = 1;
  }
  const usize offsets[2] = {0, half};
  const usize lens[2] = {half, len - half};
  for (usize k = 0; k < 2; ++k) {
    const T *src = v + offsets[k];
    T *dst = scratch + offsets[k];
    for (usize i = presorted; i < lens[k]; ++i) {
      copy_one(src + i, dst + i);
      insert_tail(dst, dst + i, is_less);
    }
  }
  RestoreFromScratch<T> restore{scratch, v, len};
  bidirectional_merge(scratch, len, v, is_less);
  restore.armed = false;
}

// The general small sort with its scratch on the stack; for the types of
// UNSTABLE_USES_GENERAL_SMALL_SORT.
template <ByteMovable T, class F>
void small_sort_general(T *v, usize len, F &is_less) {
  static_assert(UNSTABLE_USES_GENERAL_SMALL_SORT<T>);
  SlotArray<T, SMALL_SORT_GENERAL_SCRATCH_LEN> scratch;
  small_sort_general_with_scratch(v, len, scratch.get(), is_less);
}

// The unstable sort's small sort for views up to
// UNSTABLE_SMALL_SORT_THRESHOLD<T>.
template <ByteMovable T, class F>
void unstable_small_sort(T *v, usize len, F &is_less) {
  if constexpr (UNSTABLE_USES_GENERAL_SMALL_SORT<T>) {
    small_sort_general(v, len, is_less);
  } else if (len >= 2) {
    insertion_sort_shift_left(v, len, 1, is_less);
  }
}

} // namespace velk::core::slice::sort::shared::smallsort
