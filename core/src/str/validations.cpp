// The UTF-8 validator.
//
// Two passes share the work. The fast pass decides only whether the bytes
// are valid: whole blocks of ASCII from 8-byte-aligned positions, and
// everything else through a deterministic automaton that accepts exactly
// well-formed UTF-8, one table load and one shift per byte with no branch
// on the data. When it ends anywhere but in the accepting state, the exact
// pass (the byte-by-byte algorithm with its two-word ASCII step) runs from
// the last position where the automaton was between characters, and
// reports where and how the bytes stop being valid; it gives the same
// answer as running it from the start, because validity from a character
// boundary does not depend on what came before.
#include "core/src/str/validations.h"

#include "core/src/cxx/bit.h"
#include "core/src/cxx/cstdint.h"

namespace velk::core::str::validations {

static constexpr usize WORD = sizeof(u64);
static constexpr u64 NONASCII_MASK = 0x8080'8080'8080'8080;
static constexpr usize BLOCK = 2 * WORD;

static u64 load_word(const u8 *p) {
  u64 w;
  __builtin_memcpy(&w, p, WORD);
  return w;
}

// The fast pass skips ASCII in blocks of eight 16-byte vectors (SSE2 or
// NEON through the compiler's vector extension); a block is skipped only
// when every byte in it is below 0x80, which is what the two-word step
// tests, so widening it changes the speed and nothing else.
using Bytes16 = u8 __attribute__((vector_size(16)));
static constexpr usize VECTOR = sizeof(Bytes16);
static constexpr usize WIDE_BLOCK = 8 * VECTOR;

static Bytes16 load_vector(const u8 *p) {
  Bytes16 v;
  __builtin_memcpy(&v, p, VECTOR);
  return v;
}

static bool wide_block_is_ascii(const u8 *p) {
  // Two independent chains of ORs, spelled out so that they stay unrolled.
  Bytes16 a = load_vector(p) | load_vector(p + VECTOR);
  Bytes16 b = load_vector(p + 2 * VECTOR) | load_vector(p + 3 * VECTOR);
  a |= load_vector(p + 4 * VECTOR) | load_vector(p + 5 * VECTOR);
  b |= load_vector(p + 6 * VECTOR) | load_vector(p + 7 * VECTOR);
  a |= b;
  u64 halves[2];
  __builtin_memcpy(halves, &a, VECTOR);
  return ((halves[0] | halves[1]) & NONASCII_MASK) == 0;
}

// The automaton. Each state is a bit offset (a multiple of 6) into a
// 64-bit row; the row of a byte holds, at each state's offset, the offset of
// the state that byte leads to, so a step is (ROWS[b] >> state) & 63.
namespace dfa {
enum State : u32 {
  ACCEPT = 0,    // between characters
  REJECT = 6,    // invalid; absorbing
  CONT1 = 12,    // one continuation byte to go
  CONT2 = 18,    // two
  CONT3 = 24,    // three
  AFTER_E0 = 30, // second byte A0-BF, then one more
  AFTER_ED = 36, // second byte 80-9F, then one more
  AFTER_F0 = 42, // second byte 90-BF, then two more
  AFTER_F4 = 48, // second byte 80-8F, then two more
};
static constexpr u32 STATES[] = {ACCEPT,   REJECT,   CONT1,    CONT2,   CONT3,
                                 AFTER_E0, AFTER_ED, AFTER_F0, AFTER_F4};

static constexpr u32 next(u32 state, u32 b) {
  bool cont = b >= 0x80 && b <= 0xBF;
  switch (state) {
  case ACCEPT:
    if (b < 0x80)
      return ACCEPT;
    if (b >= 0xC2 && b <= 0xDF)
      return CONT1;
    if (b == 0xE0)
      return AFTER_E0;
    if (b == 0xED)
      return AFTER_ED;
    if (b >= 0xE1 && b <= 0xEF)
      return CONT2;
    if (b == 0xF0)
      return AFTER_F0;
    if (b >= 0xF1 && b <= 0xF3)
      return CONT3;
    if (b == 0xF4)
      return AFTER_F4;
    return REJECT;
  case CONT1:
    return cont ? ACCEPT : REJECT;
  case CONT2:
    return cont ? CONT1 : REJECT;
  case CONT3:
    return cont ? CONT2 : REJECT;
  case AFTER_E0:
    return b >= 0xA0 && b <= 0xBF ? CONT1 : REJECT;
  case AFTER_ED:
    return b >= 0x80 && b <= 0x9F ? CONT1 : REJECT;
  case AFTER_F0:
    return b >= 0x90 && b <= 0xBF ? CONT2 : REJECT;
  case AFTER_F4:
    return b >= 0x80 && b <= 0x8F ? CONT2 : REJECT;
  default:
    return REJECT;
  }
}

struct Rows {
  u64 row[256];
};
static constexpr Rows make_rows() {
  Rows r{};
  for (u32 b = 0; b < 256; ++b)
    for (u32 s : STATES)
      r.row[b] |= u64{next(s, b)} << s;
  return r;
}
static constexpr Rows ROWS = make_rows();

static u32 step(u32 state, u8 b) {
  return static_cast<u32>(ROWS.row[b] >> state) & 63;
}
} // namespace dfa

// Bytes the automaton takes between two looks for ASCII blocks.
static constexpr usize DFA_RUN = 32;

static Result<Unit, Utf8Error> fail(usize at, Option<u8> len) {
  return Err(Utf8Error{at, len});
}

static Result<Unit, Utf8Error> validate_exact(Slice<const u8> bytes) {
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

static usize misalignment(const u8 *p) {
  return static_cast<usize>(cxx::bit_cast<cxx::uintptr_t>(p)) % WORD;
}

Result<Unit, Utf8Error> run_utf8_validation(Slice<const u8> bytes) {
  const u8 *v = bytes.as_ptr();
  usize n = bytes.len();
  usize i = 0;
  u32 state = dfa::ACCEPT;
  // Where the automaton last stood between characters.
  usize boundary = 0;
  while (i < n) {
    if (state == dfa::ACCEPT) {
      boundary = i;
      if (misalignment(v + i) == 0 && v[i] < 0x80) {
        while (n - i >= WIDE_BLOCK && wide_block_is_ascii(v + i))
          i += WIDE_BLOCK;
        while (n - i >= BLOCK && ((load_word(v + i) | load_word(v + i + WORD)) &
                                  NONASCII_MASK) == 0)
          i += BLOCK;
        while (i < n && v[i] < 0x80)
          ++i;
        boundary = i;
        if (i == n)
          break;
      }
    }
    // Run to an 8-byte-aligned position, so that the next look for ASCII
    // blocks can take them.
    usize end = i + DFA_RUN;
    end += (WORD - misalignment(v + end)) % WORD;
    if (end > n)
      end = n;
    for (; i < end; ++i)
      state = dfa::step(state, v[i]);
    if (state == dfa::REJECT)
      break;
  }
  if (state == dfa::ACCEPT)
    return Ok();
  Result<Unit, Utf8Error> r =
      validate_exact(Slice<const u8>(v + boundary, n - boundary));
  // The automaton rejected what the exact pass accepts: cannot happen, as
  // both accept exactly well-formed UTF-8.
  if (r.is_ok())
    return r;
  Utf8Error e = r.error_ref();
  return Err(Utf8Error{e.valid_up_to + boundary, e.error_len});
}

} // namespace velk::core::str::validations
