// A copy or fill of a few bytes without a call: the pieces and padding of
// formatted text are mostly shorter than the cost of a call into memcpy or
// memset.
#pragma once

#include "core/src/primitive.h"

namespace velk::core::mem {

// Copies n bytes from `from` to `to` (which do not overlap) with at most
// two overlapping loads and stores per size class; above 16 bytes it is a
// plain memcpy.
[[gnu::always_inline]] inline void copy_short(u8 *to, const u8 *from, usize n) {
  if (n >= 8) {
    if (n > 16) {
      __builtin_memcpy(to, from, n);
      return;
    }
    u64 head;
    u64 tail;
    __builtin_memcpy(&head, from, 8);
    __builtin_memcpy(&tail, from + n - 8, 8);
    __builtin_memcpy(to, &head, 8);
    __builtin_memcpy(to + n - 8, &tail, 8);
    return;
  }
  if (n >= 4) {
    u32 head;
    u32 tail;
    __builtin_memcpy(&head, from, 4);
    __builtin_memcpy(&tail, from + n - 4, 4);
    __builtin_memcpy(to, &head, 4);
    __builtin_memcpy(to + n - 4, &tail, 4);
    return;
  }
  // 1 to 3 bytes: first, middle and last cover them all.
  if (n != 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// Sets n bytes at `to` to `byte`, as copy_short copies.
[[gnu::always_inline]] inline void fill_short(u8 *to, u8 byte, usize n) {
  if (n >= 8) {
    if (n > 16) {
      __builtin_memset(to, byte, n);
      return;
    }
    u64 word = u64{byte} * 0x0101'0101'0101'0101;
    __builtin_memcpy(to, &word, 8);
    __builtin_memcpy(to + n - 8, &word, 8);
    return;
  }
  if (n >= 4) {
    u32 word = u32{byte} * 0x0101'0101;
    __builtin_memcpy(to, &word, 4);
    __builtin_memcpy(to + n - 4, &word, 4);
    return;
  }
  if (n != 0) {
    to[0] = byte;
    to[n / 2] = byte;
    to[n - 1] = byte;
  }
}

} // namespace velk::core::mem
