// Byte-level helpers of the float parser: eight digits at a time.
#pragma once

#include "core/src/primitive.h"

namespace velk::core::num::dec2flt {

// The eight bytes at p as a little-endian word: one unaligned load (and a
// byte swap on a big-endian target).
[[nodiscard]] inline u64 read_u64_le(const u8 *p) {
  u64 v;
  __builtin_memcpy(&v, p, sizeof v);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  return v;
}

// Whether all eight bytes of v are ASCII digits: every byte must have the
// high nibble 3, and still have it after adding 6 (a low nibble above 9
// carries out). A carry from one byte into the next happens only for bytes
// from 0xFA, whose own high nibble already fails the test.
[[nodiscard]] constexpr bool is_8digits(u64 v) {
  constexpr u64 HIGH = 0xF0F0'F0F0'F0F0'F0F0;
  return ((v & HIGH) | (((v + 0x0606'0606'0606'0606) & HIGH) >> 4)) ==
         0x3333'3333'3333'3333;
}

// How many of the eight bytes of v, from the low one up, are ASCII digits
// before the first byte that is not: the per-byte form of is_8digits. The
// carry that a byte from 0xFA passes on can only spoil the bytes above it,
// which come after the first non-digit.
[[nodiscard]] constexpr u32 leading_digits(u64 v) {
  constexpr u64 HIGH = 0xF0F0'F0F0'F0F0'F0F0;
  u64 x = ((v & HIGH) | (((v + 0x0606'0606'0606'0606) & HIGH) >> 4)) ^
          0x3333'3333'3333'3333;
  return x == 0 ? 8 : static_cast<u32>(__builtin_ctzll(x)) / 8;
}

// The value of the first `count` (1 to 7) bytes of v, all ASCII digits:
// moved up to the top of the word, below them '0's, and read as eight
// digits.
[[nodiscard]] constexpr u32 parse_digits_of_word(u64 v, u32 count);

// The value of eight ASCII digits held little-endian in v (first digit in
// the low byte), with three multiply-and-shift steps that combine pairs,
// then quads, then the two halves.
[[nodiscard]] constexpr u32 parse_8digits(u64 v) {
  constexpr u64 MASK = 0x0000'00FF'0000'00FF;
  constexpr u64 MUL1 = 0x000F'4240'0000'0064; // 100 + (1000000 << 32)
  constexpr u64 MUL2 = 0x0000'2710'0000'0001; // 1 + (10000 << 32)
  v -= 0x3030'3030'3030'3030;
  v = (v * 10) + (v >> 8); // pairs in the low byte of each 16-bit lane
  u64 v1 = (v & MASK) * MUL1;
  u64 v2 = ((v >> 16) & MASK) * MUL2;
  return static_cast<u32>((v1 + v2) >> 32);
}

constexpr u32 parse_digits_of_word(u64 v, u32 count) {
  u32 shift = 8 * (8 - count);
  return parse_8digits((v << shift) |
                       (u64{0x3030'3030'3030'3030} >> (64 - shift)));
}

} // namespace velk::core::num::dec2flt
