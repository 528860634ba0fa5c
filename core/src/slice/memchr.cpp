// The word-at-a-time byte searches.
//
// A word w holds a byte equal to x exactly when w ^ (x repeated) holds a
// zero byte, and a word v holds a zero byte exactly when
// (v - 0x01..01) & ~v & 0x80..80 is non-zero: a borrow can only start at a
// zero byte, so the lowest set high bit marks one. Two aligned words are
// tested per step; the step that hits, and the unaligned ends, are searched
// byte by byte.
#include "core/src/slice/memchr.h"

#include "core/src/cxx/bit.h"

namespace velk::core::slice::memchr {

namespace {
constexpr usize WORD = sizeof(usize);
constexpr u64 LO = 0x0101010101010101ull;
constexpr u64 HI = 0x8080808080808080ull;
} // namespace

static bool contains_zero_byte(u64 v) { return ((v - LO) & ~v & HI) != 0; }

static u64 load_word(const u8 *p) {
  u64 w;
  __builtin_memcpy(&w, p, WORD);
  return w;
}

Option<usize> memchr_naive(u8 x, Slice<const u8> text) {
  const u8 *p = text.as_ptr();
  for (usize i = 0; i < text.len(); ++i)
    if (p[i] == x)
      return Some(i);
  return None;
}

Option<usize> memrchr_naive(u8 x, Slice<const u8> text) {
  const u8 *p = text.as_ptr();
  for (usize i = text.len(); i-- > 0;)
    if (p[i] == x)
      return Some(i);
  return None;
}

Option<usize> memchr(u8 x, Slice<const u8> text) {
  const usize len = text.len();
  if (len < 2 * WORD)
    return memchr_naive(x, text);
  const u8 *p = text.as_ptr();
  const usize misalign = cxx::bit_cast<usize>(p) % WORD;
  usize offset = 0;
  if (misalign != 0) {
    offset = WORD - misalign;
    for (usize i = 0; i < offset; ++i)
      if (p[i] == x)
        return Some(i);
  }
  const u64 repeated = LO * x;
  while (offset + 2 * WORD <= len) {
    const u64 u = load_word(p + offset) ^ repeated;
    const u64 v = load_word(p + offset + WORD) ^ repeated;
    if (contains_zero_byte(u) || contains_zero_byte(v))
      break;
    offset += 2 * WORD;
  }
  for (usize i = offset; i < len; ++i)
    if (p[i] == x)
      return Some(i);
  return None;
}

Option<usize> memrchr(u8 x, Slice<const u8> text) {
  const usize len = text.len();
  const u8 *p = text.as_ptr();
  // [head, tail) is the run of whole 16-byte blocks that starts at the first
  // aligned address; the bytes after it are searched first.
  const usize misalign = cxx::bit_cast<usize>(p) % WORD;
  const usize head = misalign == 0 ? 0 : WORD - misalign;
  usize tail = head;
  if (head <= len)
    tail = head + (len - head) / (2 * WORD) * (2 * WORD);
  else
    tail = len;
  const usize min_aligned = head < len ? head : len;
  for (usize i = len; i-- > tail;)
    if (p[i] == x)
      return Some(i);
  usize offset = tail;
  const u64 repeated = LO * x;
  while (offset > min_aligned) {
    const u64 u = load_word(p + offset - 2 * WORD) ^ repeated;
    const u64 v = load_word(p + offset - WORD) ^ repeated;
    if (contains_zero_byte(u) || contains_zero_byte(v))
      break;
    offset -= 2 * WORD;
  }
  for (usize i = offset; i-- > 0;)
    if (p[i] == x)
      return Some(i);
  return None;
}

} // namespace velk::core::slice::memchr
