// String case conversion: ASCII sixteen bytes at a time, then character by
// character through the case tables.
#include "alloc/src/str.h"

#include "core/src/char/methods.h"
#include "core/src/str/validations.h"

namespace velk::alloc::str {

static constexpr usize WORD = sizeof(u64);
static constexpr usize BLOCK = 2 * WORD;
static constexpr u64 LSB = 0x0101'0101'0101'0101;
static constexpr u64 HIGH_BITS = 0x8080'8080'8080'8080;

static u64 load_word(const u8 *p) {
  u64 w;
  __builtin_memcpy(&w, p, WORD);
  return w;
}

// For a word of ASCII bytes, 0x20 in each byte lane that holds a letter in
// [first, last]: adding 0x80 - first sets a lane's top bit from `first` on,
// adding 0x80 - last - 1 from last + 1 on, and no lane carries into the next
// because every lane is below 0x80.
static u64 letter_bits(u64 w, u8 first, u8 last) {
  u64 from_first = w + (0x80u - first) * LSB;
  u64 past_last = w + (0x80u - last - 1u) * LSB;
  return ((from_first & ~past_last) & HIGH_BITS) >> 2;
}

// Converts the ASCII prefix of `s` into the empty `out`, whose capacity is
// at least s.len(): whole 16-byte blocks, then single bytes up to the first
// non-ASCII byte, written in place. Returns the bytes done.
static usize ascii_prefix(Str s, string::String &out, bool lower) {
  const u8 *p = s.as_bytes().as_ptr();
  usize n = s.len();
  usize i = 0;
  vec::Vec<u8> &v = out.as_mut_vec();
  u8 *dst = v.as_mut_ptr();
  while (n - i >= BLOCK) {
    u64 a = load_word(p + i), b = load_word(p + i + WORD);
    if (((a | b) & HIGH_BITS) != 0)
      break;
    if (lower) {
      a |= letter_bits(a, 'A', 'Z');
      b |= letter_bits(b, 'A', 'Z');
    } else {
      a ^= letter_bits(a, 'a', 'z');
      b ^= letter_bits(b, 'a', 'z');
    }
    __builtin_memcpy(dst + i, &a, WORD);
    __builtin_memcpy(dst + i + WORD, &b, WORD);
    i += BLOCK;
  }
  for (; i < n && p[i] < 0x80; ++i) {
    u8 c = p[i];
    if (lower && c >= 'A' && c <= 'Z')
      c = static_cast<u8>(c | 0x20);
    else if (!lower && c >= 'a' && c <= 'z')
      c = static_cast<u8>(c & ~0x20);
    dst[i] = c;
  }
  v.set_len(i);
  return i;
}

// The first character of `it` (front or back) that is not case-ignorable
// is cased.
static bool next_uncaseignorable_is_cased(core::str::Chars it, bool back) {
  for (;;) {
    Option<Char> c = back ? it.next_back() : it.next();
    if (c.is_none())
      return false;
    if (!core::char_::is_case_ignorable(*c))
      return core::char_::is_cased(*c);
  }
}

static constexpr Char CAPITAL_SIGMA = U'\u03A3';
static constexpr Char SMALL_SIGMA = U'\u03C3';
static constexpr Char FINAL_SIGMA = U'\u03C2';

// The lower case of the capital sigma at byte `at` of s.
static Char lower_sigma(Str s, usize at) {
  bool final_form =
      next_uncaseignorable_is_cased(s.substr_unchecked(0, at).chars(), true) &&
      !next_uncaseignorable_is_cased(
          s.substr_unchecked(at + 2, s.len()).chars(), false);
  return final_form ? FINAL_SIGMA : SMALL_SIGMA;
}

static void
push_mapping(string::String &out,
             core::unicode::unicode_data::conversions::CaseMapping m) {
  out.push(m.chars[0]);
  for (usize k = 1; k < 3 && m.chars[k] != U'\0'; ++k)
    out.push(m.chars[k]);
}

string::String to_lowercase(Str s) {
  string::String out = string::String::with_capacity(s.len());
  usize i = ascii_prefix(s, out, true);
  core::str::Chars it = s.substr_unchecked(i, s.len()).chars();
  while (Option<Char> c = it.next()) {
    u32 v = c->to_u32();
    if (v < 0x80) {
      out.as_mut_vec().push(
          static_cast<u8>(v >= 'A' && v <= 'Z' ? v | 0x20 : v));
      continue;
    }
    if (*c == CAPITAL_SIGMA) {
      usize at = s.len() - it.rest().len() - 2;
      out.push(lower_sigma(s, at));
      continue;
    }
    push_mapping(out, core::unicode::unicode_data::conversions::to_lower(*c));
  }
  return out;
}

string::String to_uppercase(Str s) {
  string::String out = string::String::with_capacity(s.len());
  usize i = ascii_prefix(s, out, false);
  core::str::Chars it = s.substr_unchecked(i, s.len()).chars();
  while (Option<Char> c = it.next()) {
    u32 v = c->to_u32();
    if (v < 0x80) {
      out.as_mut_vec().push(
          static_cast<u8>(v >= 'a' && v <= 'z' ? v & ~0x20u : v));
      continue;
    }
    push_mapping(out, core::unicode::unicode_data::conversions::to_upper(*c));
  }
  return out;
}

} // namespace velk::alloc::str
