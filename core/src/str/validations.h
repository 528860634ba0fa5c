// UTF-8 validation and decoding: the lead-byte width table, the validator
// with its ASCII fast path, and the decoders of bytes known to be valid.
//
//   auto r = validations::run_utf8_validation(bytes);
//   if (r.is_err()) return r.error().valid_up_to;
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "core/src/str/error.h"

namespace velk::core::str::validations {

// Width of a sequence by its lead byte: 1 for ASCII, 2 to 4 for a lead byte,
// 0 for a byte that never starts a sequence (continuation bytes, C0, C1,
// F5-FF).
[[nodiscard]] constexpr usize utf8_char_width(u8 b) {
  if (b < 0x80)
    return 1;
  if (b < 0xC2)
    return 0;
  if (b < 0xE0)
    return 2;
  if (b < 0xF0)
    return 3;
  if (b < 0xF5)
    return 4;
  return 0;
}

// Whether `b` may follow the lead byte `lead` of a 3- or 4-byte sequence:
// the ranges exclude overlong forms (E0, F0), surrogates (ED) and values
// above U+10FFFF (F4).
[[nodiscard]] constexpr bool valid_second_byte(u8 lead, u8 b) {
  switch (lead) {
  case 0xE0:
    return b >= 0xA0 && b <= 0xBF;
  case 0xED:
    return b >= 0x80 && b <= 0x9F;
  case 0xF0:
    return b >= 0x90 && b <= 0xBF;
  case 0xF4:
    return b >= 0x80 && b <= 0x8F;
  default:
    return b >= 0x80 && b <= 0xBF;
  }
}

// Whether every byte of `bytes` is below 0x80, which makes them valid UTF-8:
// the validator's ASCII test made for short texts such as lines, at any
// alignment. It loads eight bytes at a time from the start and one last
// word ending at the end, overlapping the one before it (four-byte loads
// below eight bytes), and tests all of them at once; 31 bytes take four
// loads. Longer texts are better served by run_utf8_validation, whose
// blocks stop at the first byte that is not ASCII.
[[nodiscard]] inline bool short_text_is_ascii(Slice<const u8> bytes) {
  constexpr u64 HIGH_BITS = 0x8080'8080'8080'8080;
  const u8 *p = bytes.as_ptr();
  const usize n = bytes.len();
  if (n >= 8) {
    u64 last;
    __builtin_memcpy(&last, p + n - 8, 8);
    u64 acc = last;
    for (usize i = 0; i + 8 < n; i += 8) {
      u64 w;
      __builtin_memcpy(&w, p + i, 8);
      acc |= w;
    }
    return (acc & HIGH_BITS) == 0;
  }
  if (n >= 4) {
    u32 first, last;
    __builtin_memcpy(&first, p, 4);
    __builtin_memcpy(&last, p + n - 4, 4);
    return ((first | last) & 0x8080'8080u) == 0;
  }
  u32 acc = 0;
  for (usize i = 0; i < n; ++i)
    acc |= p[i];
  return acc < 0x80;
}

[[nodiscard]] constexpr bool is_continuation_byte(u8 b) {
  return (b & 0xC0) == 0x80;
}

// The bytes of the character that starts with `lead` in valid UTF-8. A byte
// that starts no character counts as one, so that a walk over bytes that
// are not valid after all still moves on.
[[nodiscard]] constexpr usize char_width_in_text(u8 lead) {
  usize width = utf8_char_width(lead);
  return width == 0 ? 1 : width;
}

// Validation's rules for the one sequence that starts at p[0] of the n bytes
// at p (n > 0), bytes past n reading as 0, which continues no sequence: its
// width when it is valid, else 0 and then `*taken` is the number of bytes
// accepted before the check failed (the lead byte at least). `Byte` is char
// or u8, so that constant evaluation can check the text of a literal.
template <class Byte>
[[nodiscard]] constexpr usize sequence_width(const Byte *p, usize n,
                                             usize *taken) {
  u8 lead = static_cast<u8>(p[0]);
  *taken = 1;
  usize width = utf8_char_width(lead);
  if (width <= 1)
    return width;
  for (usize k = 1; k < width; ++k) {
    u8 b = k < n ? static_cast<u8>(p[k]) : u8{0};
    bool ok = k == 1 && width > 2 ? valid_second_byte(lead, b)
                                  : is_continuation_byte(b);
    if (!ok)
      return 0;
    *taken = k + 1;
  }
  return width;
}

// Ok when `bytes` are valid UTF-8, otherwise where and how they stop being.
// Never panics.
[[nodiscard]] VELK_EXPORT Result<Unit, Utf8Error>
run_utf8_validation(Slice<const u8> bytes);

// A cursor over bytes that are valid UTF-8.
struct ByteIter {
  const u8 *ptr;
  const u8 *end;
};

// The next scalar value of `it`, or None at the end. The bytes must be
// valid UTF-8; then every value returned is a scalar value.
[[nodiscard]] constexpr Option<u32> next_code_point(ByteIter &it) {
  if (it.ptr == it.end)
    return None;
  u32 x = *it.ptr++;
  if (x < 0x80)
    return Some(x);
  // Valid input has every continuation byte the lead byte announces.
  u32 y = *it.ptr++ & 0x3Fu;
  if (x < 0xE0)
    return Some(((x & 0x1Fu) << 6) | y);
  u32 z = *it.ptr++ & 0x3Fu;
  if (x < 0xF0)
    return Some(((x & 0x0Fu) << 12) | (y << 6) | z);
  u32 w = *it.ptr++ & 0x3Fu;
  return Some(((x & 0x07u) << 18) | (y << 12) | (z << 6) | w);
}

// The last scalar value of `it`, taken from its end, or None when empty.
[[nodiscard]] constexpr Option<u32> next_code_point_reverse(ByteIter &it) {
  if (it.ptr == it.end)
    return None;
  u32 last = *--it.end;
  if (last < 0x80)
    return Some(last);
  u32 value = last & 0x3Fu;
  u32 shift = 6;
  // Continuation bytes carry six bits each; the lead byte carries the rest.
  for (;;) {
    u32 b = *--it.end;
    if (!is_continuation_byte(static_cast<u8>(b))) {
      u32 lead_bits = b >= 0xF0 ? 0x07u : b >= 0xE0 ? 0x0Fu : 0x1Fu;
      return Some(value | ((b & lead_bits) << shift));
    }
    value |= (b & 0x3Fu) << shift;
    shift += 6;
  }
}

} // namespace velk::core::str::validations
