// The UTF-8 validator.
#include "core/src/str/validations.h"

#include "core/src/cxx/bit.h"
#include "core/src/cxx/cstdint.h"

namespace velk::core::str::validations {

static constexpr usize WORD = sizeof(u64);
static constexpr u64 NONASCII_MASK = 0x8080'8080'8080'8080;
// The fast path checks this many bytes per step. It is the two-word step
// widened to eight words: a block is skipped only when every byte in it is
// ASCII, and any other block falls to the two-word step and then to single
// bytes, so the result is the same as with two words; the compiler turns
// the OR of eight words into vector loads.
static constexpr usize WIDE_BLOCK = 8 * WORD;
static constexpr usize BLOCK = 2 * WORD;

static u64 load_word(const u8 *p) {
  u64 w;
  __builtin_memcpy(&w, p, WORD);
  return w;
}

static bool wide_block_is_ascii(const u8 *p) {
  u64 acc = 0;
  for (usize k = 0; k < WIDE_BLOCK / WORD; ++k)
    acc |= load_word(p + k * WORD);
  return (acc & NONASCII_MASK) == 0;
}

static Result<Unit, Utf8Error> fail(usize at, Option<u8> len) {
  return Err(Utf8Error{at, len});
}

Result<Unit, Utf8Error> run_utf8_validation(Slice<const u8> bytes) {
  const u8 *v = bytes.as_ptr();
  usize len = bytes.len();
  usize index = 0;
  // The 16-byte step needs 16 bytes left: index < len - 15.
  usize blocks_end = len >= BLOCK - 1 ? len - (BLOCK - 1) : 0;
  usize align = static_cast<usize>(-cxx::bit_cast<cxx::uintptr_t>(v)) % WORD;

  while (index < len) {
    usize old = index;
    u8 first = v[index];
    if (first >= 0x80) {
      // A needed byte past the end: the input stopped mid-sequence.
      switch (utf8_char_width(first)) {
      case 2:
        if (++index >= len)
          return fail(old, None);
        if (!is_continuation_byte(v[index]))
          return fail(old, Some(u8{1}));
        break;
      case 3:
        if (++index >= len)
          return fail(old, None);
        if (!valid_second_byte(first, v[index]))
          return fail(old, Some(u8{1}));
        if (++index >= len)
          return fail(old, None);
        if (!is_continuation_byte(v[index]))
          return fail(old, Some(u8{2}));
        break;
      case 4:
        if (++index >= len)
          return fail(old, None);
        if (!valid_second_byte(first, v[index]))
          return fail(old, Some(u8{1}));
        if (++index >= len)
          return fail(old, None);
        if (!is_continuation_byte(v[index]))
          return fail(old, Some(u8{2}));
        if (++index >= len)
          return fail(old, None);
        if (!is_continuation_byte(v[index]))
          return fail(old, Some(u8{3}));
        break;
      default:
        return fail(old, Some(u8{1}));
      }
      ++index;
      continue;
    }
    // ASCII. From an 8-byte-aligned position skip whole blocks of ASCII,
    // then single ASCII bytes up to the next lead byte or the end.
    if (((align - index) % WORD) == 0) {
      while (index + WIDE_BLOCK <= len && wide_block_is_ascii(v + index))
        index += WIDE_BLOCK;
      while (index < blocks_end) {
        u64 a = load_word(v + index);
        u64 b = load_word(v + index + WORD);
        if (((a | b) & NONASCII_MASK) != 0)
          break;
        index += BLOCK;
      }
      while (index < len && v[index] < 0x80)
        ++index;
    } else {
      ++index;
    }
  }
  return Ok();
}

} // namespace velk::core::str::validations
