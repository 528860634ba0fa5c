// Pivot choice shared by both quicksorts: a median of three, or for longer
// views a recursive median of three medians of three (a pseudo-median of
// up to 3^k samples), which resists the inputs that defeat a plain median.
#pragma once

#include "core/src/primitive.h"
#include "core/src/slice/sort/shared/relocation.h"

namespace velk::core::slice::sort::shared::pivot {

// Below this length the plain median of three is cheap enough.
inline constexpr usize PSEUDO_MEDIAN_REC_THRESHOLD = 64;

template <ByteMovable T, class F>
const T *median3(const T *a, const T *b, const T *c, F &is_less) {
  const bool x = is_less(*a, *b);
  const bool y = is_less(*a, *c);
  if (x != y)
    return a;
  const bool z = is_less(*b, *c);
  return z != x ? c : b;
}

template <ByteMovable T, class F>
const T *median3_rec(const T *a, const T *b, const T *c, usize n, F &is_less) {
  if (n * 8 >= PSEUDO_MEDIAN_REC_THRESHOLD) {
    const usize n8 = n / 8;
    a = median3_rec(a, a + n8 * 4, a + n8 * 7, n8, is_less);
    b = median3_rec(b, b + n8 * 4, b + n8 * 7, n8, is_less);
    c = median3_rec(c, c + n8 * 4, c + n8 * 7, n8, is_less);
  }
  return median3(a, b, c, is_less);
}

// The index of the pivot for v[..len], len >= 8.
template <ByteMovable T, class F>
usize choose_pivot(const T *v, usize len, F &is_less) {
  const usize len_div_8 = len / 8;
  const T *a = v;
  const T *b = v + len_div_8 * 4;
  const T *c = v + len_div_8 * 7;
  const T *m = len < PSEUDO_MEDIAN_REC_THRESHOLD
                   ? median3(a, b, c, is_less)
                   : median3_rec(a, b, c, len_div_8, is_less);
  return static_cast<usize>(m - v);
}

} // namespace velk::core::slice::sort::shared::pivot
