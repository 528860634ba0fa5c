// The byte searches: the word-at-a-time loops, and the vector loops that
// replace them, which give the same index for every input.
//
// A word w holds a byte equal to x exactly when w ^ (x repeated) holds a
// zero byte, and a word v holds a zero byte exactly when
// (v - 0x01..01) & ~v & 0x80..80 is non-zero: a borrow can only start at a
// zero byte, so the lowest set high bit marks one. Two aligned words are
// tested per step; the step that hits, and the unaligned ends, are searched
// byte by byte.
#include "core/src/slice/memchr.h"

#include "core/src/cxx/bit.h"
#include "core/src/slice/byte_lanes.h"

namespace velk::core::slice::memchr {

namespace {
constexpr usize WORD = sizeof(usize);
} // namespace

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

Option<usize> memchr_words(u8 x, Slice<const u8> text) {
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
  const u64 repeated = REPEATED_BYTE * x;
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

Option<usize> memrchr_words(u8 x, Slice<const u8> text) {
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
  const u64 repeated = REPEATED_BYTE * x;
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

// The vector loops read 16 bytes per load, 64 per step in the long middle
// part, from 16-byte-aligned addresses; the first and the last 16 bytes are
// read unaligned and may overlap what the aligned loads cover, which cannot
// change the first (or last) index found, since the overlap was searched
// without a hit already.
namespace lanes = byte_lanes;

static constexpr usize LANES = 16;
static constexpr usize STEP = 4 * LANES;

static usize first_lane(lanes::U8x16 m) {
  return static_cast<usize>(__builtin_ctz(lanes::lane_mask(m)));
}
static usize last_lane(lanes::U8x16 m) {
  return 31u - static_cast<usize>(__builtin_clz(lanes::lane_mask(m)));
}

Option<usize> memchr(u8 x, Slice<const u8> text) {
  const usize len = text.len();
  if (len < LANES)
    return memchr_naive(x, text);
  const u8 *p = text.as_ptr();
  const lanes::U8x16 s = lanes::splat(x);
  lanes::U8x16 m = lanes::equal(lanes::load(p), s);
  if (lanes::any_lane(m))
    return Some(first_lane(m));
  usize i = LANES - cxx::bit_cast<usize>(p) % LANES;
  while (i + STEP <= len) {
    const lanes::U8x16 a = lanes::equal(lanes::load(p + i), s);
    const lanes::U8x16 b = lanes::equal(lanes::load(p + i + LANES), s);
    const lanes::U8x16 c = lanes::equal(lanes::load(p + i + 2 * LANES), s);
    const lanes::U8x16 d = lanes::equal(lanes::load(p + i + 3 * LANES), s);
    if (lanes::any_lane(a | b | c | d)) {
      if (lanes::any_lane(a))
        return Some(i + first_lane(a));
      if (lanes::any_lane(b))
        return Some(i + LANES + first_lane(b));
      if (lanes::any_lane(c))
        return Some(i + 2 * LANES + first_lane(c));
      return Some(i + 3 * LANES + first_lane(d));
    }
    i += STEP;
  }
  while (i + LANES <= len) {
    m = lanes::equal(lanes::load(p + i), s);
    if (lanes::any_lane(m))
      return Some(i + first_lane(m));
    i += LANES;
  }
  if (i == len)
    return None;
  m = lanes::equal(lanes::load(p + len - LANES), s);
  if (lanes::any_lane(m))
    return Some(len - LANES + first_lane(m));
  return None;
}

Option<usize> memrchr(u8 x, Slice<const u8> text) {
  const usize len = text.len();
  if (len < LANES)
    return memrchr_naive(x, text);
  const u8 *p = text.as_ptr();
  const lanes::U8x16 s = lanes::splat(x);
  lanes::U8x16 m = lanes::equal(lanes::load(p + len - LANES), s);
  if (lanes::any_lane(m))
    return Some(len - LANES + last_lane(m));
  // [0, e) is still to search; e is aligned from here on.
  usize e = len - cxx::bit_cast<usize>(p + len) % LANES;
  while (e >= STEP) {
    const u8 *q = p + e - STEP;
    const lanes::U8x16 a = lanes::equal(lanes::load(q), s);
    const lanes::U8x16 b = lanes::equal(lanes::load(q + LANES), s);
    const lanes::U8x16 c = lanes::equal(lanes::load(q + 2 * LANES), s);
    const lanes::U8x16 d = lanes::equal(lanes::load(q + 3 * LANES), s);
    if (lanes::any_lane(a | b | c | d)) {
      const usize base = e - STEP;
      if (lanes::any_lane(d))
        return Some(base + 3 * LANES + last_lane(d));
      if (lanes::any_lane(c))
        return Some(base + 2 * LANES + last_lane(c));
      if (lanes::any_lane(b))
        return Some(base + LANES + last_lane(b));
      return Some(base + last_lane(a));
    }
    e -= STEP;
  }
  while (e >= LANES) {
    m = lanes::equal(lanes::load(p + e - LANES), s);
    if (lanes::any_lane(m))
      return Some(e - LANES + last_lane(m));
    e -= LANES;
  }
  if (e == 0)
    return None;
  m = lanes::equal(lanes::load(p), s);
  if (lanes::any_lane(m))
    return Some(last_lane(m));
  return None;
}

} // namespace velk::core::slice::memchr
