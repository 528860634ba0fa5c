// Forward and backward search for one byte in a view of bytes, a machine
// word at a time.
//
//   Option<usize> i = core::slice::memchr::memchr('\n', line.as_bytes());
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"

namespace velk::core::slice::memchr {

// The index of the first byte of `text` equal to `x`, or None.
[[nodiscard]] VELK_EXPORT Option<usize> memchr(u8 x, Slice<const u8> text);
// The index of the last byte of `text` equal to `x`, or None.
[[nodiscard]] VELK_EXPORT Option<usize> memrchr(u8 x, Slice<const u8> text);

// Each byte of the word is 0x01: `x * REPEATED_BYTE` repeats byte `x`.
inline constexpr u64 REPEATED_BYTE = 0x0101010101010101ull;

// True when a byte of `v` is zero: a borrow of `v - 0x01..01` can only
// start at a zero byte, so the lowest high bit it leaves set marks one.
[[nodiscard]] constexpr bool contains_zero_byte(u64 v) {
  return ((v - REPEATED_BYTE) & ~v & 0x8080808080808080ull) != 0;
}

// The same searches two machine words at a time (memchr and memrchr use
// vector loads, with the same results), and byte by byte; the references
// the faster forms are tested against.
[[nodiscard]] Option<usize> memchr_words(u8 x, Slice<const u8> text);
[[nodiscard]] Option<usize> memrchr_words(u8 x, Slice<const u8> text);
[[nodiscard]] Option<usize> memchr_naive(u8 x, Slice<const u8> text);
[[nodiscard]] Option<usize> memrchr_naive(u8 x, Slice<const u8> text);

} // namespace velk::core::slice::memchr
