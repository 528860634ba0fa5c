// The lookup schemes of the generated property and case tables.
#include "core/src/unicode/unicode_data.h"

#include "core/src/unicode/unicode_data_tables.h"

namespace velk::core::unicode::unicode_data {

// Skip search. SHORT_OFFSET_RUNS splits the code space into groups: entry k
// holds, in its low 21 bits, the code point where group k ends (and group
// k+1 starts), and in its high 11 bits the index in OFFSETS of group k's
// first run. OFFSETS holds run lengths that alternate globally between
// outside and inside the set, starting outside at U+0000, so the parity of
// the index of the run that holds a code point is the answer. A group's last
// run is never added up (it reaches the next group), which lets it be any
// length; every other run fits a byte. The last entry is a sentinel above
// U+10FFFF, so the search always lands on an entry.
static constexpr u32 CODE_POINT_BITS = 21;
static constexpr u32 CODE_POINT_MASK = (1u << CODE_POINT_BITS) - 1;

template <usize R, usize O>
static bool skip_search(Char c, const u32 (&runs)[R], const u8 (&offsets)[O]) {
  u32 needle = c.to_u32();
  // The first entry whose code point is above the needle: an exact hit
  // belongs to the group that starts there.
  usize lo = 0, hi = R;
  while (lo < hi) {
    usize mid = lo + (hi - lo) / 2;
    if ((runs[mid] << (32 - CODE_POINT_BITS)) <=
        (needle << (32 - CODE_POINT_BITS)))
      lo = mid + 1;
    else
      hi = mid;
  }
  usize k = lo;
  usize offset_index = runs[k] >> CODE_POINT_BITS;
  usize end = k + 1 < R ? runs[k + 1] >> CODE_POINT_BITS : O;
  u32 prev = k > 0 ? runs[k - 1] & CODE_POINT_MASK : 0;
  u32 total = needle - prev;
  u32 sum = 0;
  for (usize left = end - offset_index; left > 1; --left) {
    sum += offsets[offset_index];
    if (sum > total)
      break;
    ++offset_index;
  }
  return offset_index % 2 == 1;
}

// Bitset search. BITSET_CHUNKS_MAP picks, per 1024 code points, a row of
// BITSET_INDEX_CHUNKS; the row names one 64-bit word per 64 code points.
// Words below the canonical count are stored as they are; the others are a
// canonical word through an operation byte: bit 6 inverts, then the low six
// bits shift right (bit 7 set) or rotate left (bit 7 clear).
static constexpr u8 OP_INVERT = 1u << 6;
static constexpr u8 OP_SHIFT_RIGHT = 1u << 7;
static constexpr u8 OP_AMOUNT = 63;

template <usize M, usize I, usize C, usize D>
static bool
bitset_search(Char c, const u8 (&chunk_map)[M], const u8 (&index_chunks)[I][16],
              const u64 (&canonical)[C], const u8 (&mapping)[D][2]) {
  u32 needle = c.to_u32();
  usize chunk = needle >> 10;
  if (chunk >= M)
    return false;
  usize word_index = index_chunks[chunk_map[chunk]][(needle >> 6) & 15];
  u64 word;
  if (word_index < C) {
    word = canonical[word_index];
  } else {
    const u8 *m = mapping[word_index - C];
    word = canonical[m[0]];
    u8 op = m[1];
    if (op & OP_INVERT)
      word = ~word;
    u32 q = op & OP_AMOUNT;
    if (op & OP_SHIFT_RIGHT)
      word >>= q;
    else
      word = q == 0 ? word : (word << q) | (word >> (64 - q));
  }
  return ((word >> (needle & 63)) & 1) != 0;
}

namespace alphabetic {
bool lookup_slow(Char c) { return skip_search(c, SHORT_OFFSET_RUNS, OFFSETS); }
} // namespace alphabetic

namespace case_ignorable {
bool lookup_slow(Char c) { return skip_search(c, SHORT_OFFSET_RUNS, OFFSETS); }
} // namespace case_ignorable

namespace cased {
bool lookup_slow(Char c) { return skip_search(c, SHORT_OFFSET_RUNS, OFFSETS); }
} // namespace cased

namespace grapheme_extend {
bool lookup_slow(Char c) { return skip_search(c, SHORT_OFFSET_RUNS, OFFSETS); }
} // namespace grapheme_extend

namespace n {
bool lookup_slow(Char c) { return skip_search(c, SHORT_OFFSET_RUNS, OFFSETS); }
} // namespace n

namespace lowercase {
bool lookup(Char c) {
  return bitset_search(c, BITSET_CHUNKS_MAP, BITSET_INDEX_CHUNKS,
                       BITSET_CANONICAL, BITSET_MAPPING);
}
} // namespace lowercase

namespace uppercase {
bool lookup(Char c) {
  return bitset_search(c, BITSET_CHUNKS_MAP, BITSET_INDEX_CHUNKS,
                       BITSET_CANONICAL, BITSET_MAPPING);
}
} // namespace uppercase

namespace white_space {
// WHITESPACE_MAP covers the pages U+00xx (bit 0) and U+20xx (bit 1); the
// only other white space above ASCII is U+1680 and U+3000.
bool lookup(Char c) {
  u32 v = c.to_u32();
  if (v < 0x80)
    return v == ' ' || (v >= 0x09 && v <= 0x0D);
  switch (v >> 8) {
  case 0x00:
    return (WHITESPACE_MAP[v & 0xFF] & 1) != 0;
  case 0x16:
    return v == 0x1680;
  case 0x20:
    return (WHITESPACE_MAP[v & 0xFF] & 2) != 0;
  case 0x30:
    return v == 0x3000;
  default:
    return false;
  }
}
} // namespace white_space

namespace conversions {

// A table value that is not a scalar value is an index into the table of
// three-character mappings, marked by bit 22.
static constexpr u32 MULTI_INDEX_MASK = 0x3FFFFF;

template <usize N, usize K>
static CaseMapping lookup(Char c, const u32 (&table)[N][2],
                          const u32 (&multi)[K][3]) {
  u32 v = c.to_u32();
  usize lo = 0, hi = N;
  while (lo < hi) {
    usize mid = lo + (hi - lo) / 2;
    if (table[mid][0] < v)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == N || table[lo][0] != v)
    return CaseMapping{{c, U'\0', U'\0'}};
  u32 mapped = table[lo][1];
  Option<Char> single = char_::from_u32(mapped);
  if (single.is_some())
    return CaseMapping{{*single, U'\0', U'\0'}};
  const u32 *m = multi[mapped & MULTI_INDEX_MASK];
  // The generator stores only scalar values and NUL padding here.
  return CaseMapping{{char_::from_u32_unchecked(m[0]),
                      char_::from_u32_unchecked(m[1]),
                      char_::from_u32_unchecked(m[2])}};
}

CaseMapping to_lower(Char c) {
  u32 v = c.to_u32();
  if (v < 0x80) {
    u32 lower = v >= 'A' && v <= 'Z' ? v | 0x20 : v;
    return CaseMapping{{char_::from_u32_unchecked(lower), U'\0', U'\0'}};
  }
  return lookup(c, LOWERCASE_TABLE, LOWERCASE_TABLE_MULTI);
}

CaseMapping to_upper(Char c) {
  u32 v = c.to_u32();
  if (v < 0x80) {
    u32 upper = v >= 'a' && v <= 'z' ? v & ~0x20u : v;
    return CaseMapping{{char_::from_u32_unchecked(upper), U'\0', U'\0'}};
  }
  return lookup(c, UPPERCASE_TABLE, UPPERCASE_TABLE_MULTI);
}

} // namespace conversions

} // namespace velk::core::unicode::unicode_data
