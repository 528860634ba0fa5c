// A copy or fill of a few bytes without a call: the pieces and padding of
// formatted text are mostly shorter than the cost of a call into memcpy or
// memset.
#pragma once

#include "core/src/primitive.h"

namespace velk::core::mem {

namespace detail {
// For sizeof(W) <= n <= 2 * sizeof(W): the first and the last word, which
// overlap unless n is exactly two words.
template <class W>
[[gnu::always_inline]] inline void copy_two_words(u8 *to, const u8 *from,
                                                  usize n) {
  W head;
  W tail;
  __builtin_memcpy(&head, from, sizeof(W));
  __builtin_memcpy(&tail, from + n - sizeof(W), sizeof(W));
  __builtin_memcpy(to, &head, sizeof(W));
  __builtin_memcpy(to + n - sizeof(W), &tail, sizeof(W));
}
template <class W>
[[gnu::always_inline]] inline void fill_two_words(u8 *to, u8 byte, usize n) {
  const W word = static_cast<W>(static_cast<W>(~W{0}) / 0xFF * byte);
  __builtin_memcpy(to, &word, sizeof(W));
  __builtin_memcpy(to + n - sizeof(W), &word, sizeof(W));
}
} // namespace detail

// Copies n bytes from `from` to `to` (which do not overlap) with at most
// two overlapping loads and stores per size class; above 16 bytes it is a
// plain memcpy.
[[gnu::always_inline]] inline void copy_short(u8 *to, const u8 *from, usize n) {
  if (n >= 8) {
    if (n > 16)
      __builtin_memcpy(to, from, n);
    else
      detail::copy_two_words<u64>(to, from, n);
  } else if (n >= 4) {
    detail::copy_two_words<u32>(to, from, n);
  } else if (n != 0) {
    // 1 to 3 bytes: first, middle and last cover them all.
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// Sets n bytes at `to` to `byte`, as copy_short copies.
[[gnu::always_inline]] inline void fill_short(u8 *to, u8 byte, usize n) {
  if (n >= 8) {
    if (n > 16)
      __builtin_memset(to, byte, n);
    else
      detail::fill_two_words<u64>(to, byte, n);
  } else if (n >= 4) {
    detail::fill_two_words<u32>(to, byte, n);
  } else if (n != 0) {
    to[0] = byte;
    to[n / 2] = byte;
    to[n - 1] = byte;
  }
}

} // namespace velk::core::mem
