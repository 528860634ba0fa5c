// The physical merge of two adjacent sorted runs through a scratch buffer
// that holds the shorter one.
#pragma once

#include "core/src/primitive.h"
#include "core/src/slice/sort/shared/relocation.h"

namespace velk::core::slice::sort::stable {

// Merges the sorted runs v[..mid] and v[mid..len] in place, stably; the
// scratch has room for `scratch_len` elements. Does nothing unless both runs
// are non-empty and the shorter one fits.
//
// The shorter run is copied out and merged back from the end it starts at,
// so the write position never overtakes the unread part of the longer run.
// Whatever the comparison does, the scratch elements not yet merged fill
// the gap exactly when the merge stops.
template <ByteMovable T, class F>
void merge(T *v, usize len, T *scratch, usize scratch_len, usize mid,
           F &is_less) {
  if (mid == 0 || mid >= len)
    return;
  const usize left_len = mid;
  const usize right_len = len - mid;
  const usize short_len = left_len <= right_len ? left_len : right_len;
  if (short_len > scratch_len)
    return;
  T *const v_mid = v + mid;
  T *const v_end = v + len;
  if (left_len <= right_len) {
    copy_nonoverlapping(v, scratch, left_len);
    // The gap [out, right) is as long as the scratch run still unmerged.
    CopyOnExit<T> rest{scratch, v, left_len};
    const T *const left_end = scratch + left_len;
    T *right = v_mid;
    while (rest.src != left_end && right != v_end) {
      const bool take_left = !is_less(*right, *rest.src);
      copy_one(take_left ? rest.src : right, rest.dst);
      rest.src += take_left;
      right += !take_left;
      ++rest.dst;
      rest.len -= take_left;
    }
  } else {
    copy_nonoverlapping(v_mid, scratch, right_len);
    // Backwards: the unmerged scratch run scratch[..rest.len] goes to
    // [left, left + rest.len), just before what is already merged.
    CopyOnExit<T> rest{scratch, v_mid, right_len};
    T *out = v_end;
    while (rest.dst != v && rest.len != 0) {
      const T *left = rest.dst - 1;
      const T *right = scratch + rest.len - 1;
      const bool take_left = is_less(*right, *left);
      --out;
      copy_one(take_left ? left : right, out);
      rest.dst -= take_left;
      rest.len -= !take_left;
    }
  }
}

} // namespace velk::core::slice::sort::stable
