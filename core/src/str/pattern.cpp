// The Two-Way substring searcher and the character searcher.
//
// Two-Way splits the needle x at a critical position c, found as the later
// of the two maximal suffixes (under the byte order and its reverse). A
// window is checked right part first (x[c..], left to right), then left
// part (x[..c], right to left). A mismatch in the right part at i shifts the
// window by i - c + 1; a mismatch in the left part shifts it by the period.
// When x[..c] repeats at the period (a short period) the left part already
// matched by the last shift is remembered (`memory`) and not compared again,
// which makes the search linear; otherwise the period is taken as
// max(c, m - c) + 1, no shift can skip a match, and nothing is remembered.
// Before either part, the haystack byte under the needle's last byte is
// looked up in a 64-bit set of the needle's bytes (by their low six bits);
// a byte outside it lets the window jump a whole needle length.
#include "core/src/str/pattern.h"

#include "core/src/slice/byte_lanes.h"
#include "core/src/slice/memchr.h"
#include "core/src/str/validations.h"

namespace velk::core::str::pattern {

static u64 byteset_create(Str bytes) {
  u64 set = 0;
  for (usize i = 0; i < bytes.len(); ++i)
    set |= u64{1} << (bytes.byte(i) & 63);
  return set;
}

static bool first_is_smaller(u8 a, u8 b, bool order_greater) {
  return order_greater ? a > b : a < b;
}

StrSearcher::Suffix StrSearcher::maximal_suffix(Str x, bool order_greater) {
  const usize m = x.len();
  usize left = 0;
  usize right = 1;
  usize offset = 0;
  usize p = 1;
  while (right + offset < m) {
    const u8 a = x.byte(right + offset);
    const u8 b = x.byte(left + offset);
    if (first_is_smaller(a, b, order_greater)) {
      // The suffix at right is smaller: it extends the period.
      right += offset + 1;
      offset = 0;
      p = right - left;
    } else if (a == b) {
      if (offset + 1 == p) {
        right += offset + 1;
        offset = 0;
      } else {
        ++offset;
      }
    } else {
      // The suffix at right is larger: it is the new candidate.
      left = right;
      right += 1;
      offset = 0;
      p = 1;
    }
  }
  return {left, p};
}

usize StrSearcher::reverse_maximal_suffix(Str x, usize known_period,
                                          bool order_greater) {
  const usize m = x.len();
  usize left = 0;
  usize right = 1;
  usize offset = 0;
  usize p = 1;
  while (right + offset < m) {
    const u8 a = x.byte(m - (1 + right + offset));
    const u8 b = x.byte(m - (1 + left + offset));
    if (first_is_smaller(a, b, order_greater)) {
      right += offset + 1;
      offset = 0;
      p = right - left;
    } else if (a == b) {
      if (offset + 1 == p) {
        right += offset + 1;
        offset = 0;
      } else {
        ++offset;
      }
    } else {
      left = right;
      right += 1;
      offset = 0;
      p = 1;
    }
    if (p == known_period)
      break;
  }
  return left;
}

StrSearcher::StrSearcher(Str haystack, Str needle_)
    : hay(haystack), needle(needle_), is_empty(needle_.is_empty()), position(0),
      end(haystack.len()) {
  if (is_empty)
    return;
  const usize m = needle.len();
  const Suffix natural = maximal_suffix(needle, false);
  const Suffix reversed = maximal_suffix(needle, true);
  const Suffix crit = natural.pos > reversed.pos ? natural : reversed;
  crit_pos = crit.pos;
  // Is x[..crit_pos] a suffix of x[..crit_pos + period]?
  bool periodic = true;
  for (usize i = 0; i < crit.pos; ++i) {
    if (needle.byte(i) != needle.byte(crit.period + i)) {
      periodic = false;
      break;
    }
  }
  if (periodic) {
    period = crit.period;
    const usize back_natural = reverse_maximal_suffix(needle, period, false);
    const usize back_reversed = reverse_maximal_suffix(needle, period, true);
    crit_pos_back =
        m - (back_natural > back_reversed ? back_natural : back_reversed);
    byteset = byteset_create(needle.substr_unchecked(0, period));
    memory = 0;
    memory_back = m;
  } else {
    crit_pos_back = crit_pos;
    period = (crit_pos > m - crit_pos ? crit_pos : m - crit_pos) + 1;
    byteset = byteset_create(needle);
    memory = LONG_PERIOD;
    memory_back = LONG_PERIOD;
  }
}

// One forward search from `position`. With REJECTS, returns Reject(old,
// new) as soon as a shift has moved the window, so a caller sees progress
// step by step; otherwise returns only a match, or Done when exhausted.
template <bool REJECTS> SearchStep StrSearcher::two_way_next(bool long_p) {
  const usize n = hay.len();
  const usize m = needle.len();
  const usize old_pos = position;
  for (;;) {
    if (position + m - 1 >= n) {
      position = n;
      if (REJECTS)
        return {StepKind::Reject, old_pos, n};
      return {StepKind::Done, 0, 0};
    }
    if (REJECTS && old_pos != position)
      return {StepKind::Reject, old_pos, position};
    if (!byteset_contains(hay.byte(position + m - 1))) {
      position += m;
      if (!long_p)
        memory = 0;
      continue;
    }
    bool shifted = false;
    const usize right_start = long_p || crit_pos > memory ? crit_pos : memory;
    for (usize i = right_start; i < m; ++i) {
      ++comparisons;
      if (needle.byte(i) != hay.byte(position + i)) {
        position += i - crit_pos + 1;
        if (!long_p)
          memory = 0;
        shifted = true;
        break;
      }
    }
    if (shifted)
      continue;
    const usize left_stop = long_p ? 0 : memory;
    for (usize i = crit_pos; i > left_stop;) {
      --i;
      ++comparisons;
      if (needle.byte(i) != hay.byte(position + i)) {
        position += period;
        if (!long_p)
          memory = m - period;
        shifted = true;
        break;
      }
    }
    if (shifted)
      continue;
    const usize match_pos = position;
    position += m;
    if (!long_p)
      memory = 0;
    return {StepKind::Match, match_pos, match_pos + m};
  }
}

// The mirror image of two_way_next over the window's end, with the
// critical position of the reversed needle and `memory_back` counting from
// the needle's end.
template <bool REJECTS> SearchStep StrSearcher::two_way_next_back(bool long_p) {
  const usize m = needle.len();
  const usize old_end = end;
  for (;;) {
    if (end < m) {
      end = 0;
      if (REJECTS)
        return {StepKind::Reject, 0, old_end};
      return {StepKind::Done, 0, 0};
    }
    if (REJECTS && old_end != end)
      return {StepKind::Reject, end, old_end};
    const usize start = end - m;
    if (!byteset_contains(hay.byte(start))) {
      end -= m;
      if (!long_p)
        memory_back = m;
      continue;
    }
    bool shifted = false;
    const usize left_from =
        long_p || crit_pos_back < memory_back ? crit_pos_back : memory_back;
    for (usize i = left_from; i > 0;) {
      --i;
      ++comparisons;
      if (needle.byte(i) != hay.byte(start + i)) {
        end -= crit_pos_back - i;
        if (!long_p)
          memory_back = m;
        shifted = true;
        break;
      }
    }
    if (shifted)
      continue;
    const usize right_end = long_p ? m : memory_back;
    for (usize i = crit_pos_back; i < right_end; ++i) {
      ++comparisons;
      if (needle.byte(i) != hay.byte(start + i)) {
        end -= period;
        if (!long_p)
          memory_back = period;
        shifted = true;
        break;
      }
    }
    if (shifted)
      continue;
    end -= m;
    if (!long_p)
      memory_back = m;
    return {StepKind::Match, start, start + m};
  }
}

// Empty needle: a match at every character boundary, with a Reject over
// each character between them.
SearchStep StrSearcher::empty_next() {
  if (is_finished)
    return {StepKind::Done, 0, 0};
  const bool is_match = is_match_fw;
  is_match_fw = !is_match_fw;
  const usize pos = position;
  if (is_match)
    return {StepKind::Match, pos, pos};
  if (pos >= end) {
    is_finished = true;
    return {StepKind::Done, 0, 0};
  }
  position += validations::char_width_in_text(hay.byte(pos));
  return {StepKind::Reject, pos, position};
}

SearchStep StrSearcher::empty_next_back() {
  if (is_finished)
    return {StepKind::Done, 0, 0};
  const bool is_match = is_match_bw;
  is_match_bw = !is_match_bw;
  const usize e = end;
  if (is_match)
    return {StepKind::Match, e, e};
  if (e <= position) {
    is_finished = true;
    return {StepKind::Done, 0, 0};
  }
  usize start = e - 1;
  while (start > 0 && !hay.is_char_boundary(start))
    --start;
  end = start;
  return {StepKind::Reject, start, e};
}

SearchStep StrSearcher::next() {
  if (is_empty)
    return empty_next();
  if (position == hay.len())
    return {StepKind::Done, 0, 0};
  SearchStep step = two_way_next<true>(memory == LONG_PERIOD);
  if (step.kind == StepKind::Reject) {
    while (!hay.is_char_boundary(step.end))
      ++step.end;
    if (step.end > position)
      position = step.end;
  }
  return step;
}

SearchStep StrSearcher::next_back() {
  if (is_empty)
    return empty_next_back();
  if (end == 0)
    return {StepKind::Done, 0, 0};
  SearchStep step = two_way_next_back<true>(memory == LONG_PERIOD);
  if (step.kind == StepKind::Reject) {
    while (!hay.is_char_boundary(step.start))
      --step.start;
    if (step.start < end)
      end = step.start;
  }
  return step;
}

Option<MatchRange> StrSearcher::next_match() {
  if (is_empty) {
    for (;;) {
      const SearchStep step = empty_next();
      if (step.kind == StepKind::Match)
        return Some(MatchRange{step.start, step.end});
      if (step.kind == StepKind::Done)
        return None;
    }
  }
  if (!filter_given_up) {
    Option<MatchRange> found = None;
    if (filtered_next_match(found))
      return found;
  }
  const SearchStep step = two_way_next<false>(memory == LONG_PERIOD);
  if (step.kind == StepKind::Match)
    return Some(MatchRange{step.start, step.end});
  return None;
}

// The vector filter in front of the match searches. Sixteen windows at a
// time, it keeps those whose bytes at two offsets equal the needle's there,
// and compares the needle in full only at those; the first full match is
// the leftmost one at or after `position` (forwards) or the rightmost one
// ending at or before `end` (backwards), the same match the Two-Way search
// finds, and the state afterwards is the one Two-Way leaves after that
// match. The two offsets hold the needle bytes least common in text by a
// fixed guess at byte frequencies, so that candidates are few; while 64
// windows fit, they are tested with one branch for the four vectors, and
// stretches of text without a candidate cost a few instructions per 16
// bytes.
//
// Full comparisons that fail too often (a needle like "aab" in "aaaa...")
// would make the search quadratic: once the bytes they looked at pass a
// budget of twice the bytes skipped plus four needle lengths, the filter
// gives up for good in that direction and the Two-Way search carries on
// from the current window, with nothing remembered. A comparison counts
// the bytes up to its first difference, not the needle's length, so
// candidates that fail at once, as in text, leave the budget alone.
// Returns false when it gave up, or when too little haystack is left for a
// full vector load, leaving the rest to Two-Way.
namespace lanes = slice::byte_lanes;

static constexpr usize LANES = 16;

static constexpr usize BLOCK_BYTES = 4 * LANES;

// The two needle bytes the filter tests, by their offsets in the needle:
// `rare` the one expected to be rarest in text, `other` another one.
namespace {
struct FilterBytes {
  usize rare;
  usize other;
};
} // namespace

// A guess at how common byte b is in text, in occurrences per 10000 bytes
// of English prose: the space, the lower-case letters by their usual
// frequencies, punctuation and line breaks, upper-case letters at a tenth
// of their lower-case forms, digits, the bytes of other scripts, control
// bytes.
static u32 text_frequency(u8 b) {
  // a to z.
  constexpr u16 LOWER[26] = {680, 120, 230, 350, 1050, 180, 170, 500, 580,
                             12,  60,  330, 200, 560,  620, 160, 8,   490,
                             520, 750, 230, 80,  200,  14,  160, 6};
  if (b == ' ')
    return 1600;
  if (b >= 'a' && b <= 'z')
    return LOWER[b - 'a'];
  if (b >= 'A' && b <= 'Z')
    return LOWER[b - 'A'] / 10 + 1;
  if (b == '.' || b == ',' || b == '\n')
    return 90;
  if (b >= '0' && b <= '9')
    return 40;
  if (b >= 0x80)
    return 30;
  if (b > ' ' && b < 0x7F)
    return 20;
  return b == '\t' || b == '\r' ? 20 : 1;
}

// How much worse than another offset `i` is as the filter's second byte,
// beside the first at `rare`: best of another value, and not next to the
// first, since neighbouring letters in text go together ("th", "he"); then
// the rarer the better.
static u32 second_byte_cost(const u8 *x, usize rare, usize i) {
  constexpr u32 ADJACENT = 1u << 16;
  constexpr u32 SAME_VALUE = 1u << 17;
  const usize gap = i > rare ? i - rare : rare - i;
  return text_frequency(x[i]) + (gap == 1 ? ADJACENT : 0) +
         (x[i] == x[rare] ? SAME_VALUE : 0);
}

static FilterBytes choose_filter_bytes(const u8 *x, usize m) {
  usize rare = m - 1;
  for (usize i = m - 1; i-- > 0;) {
    if (text_frequency(x[i]) < text_frequency(x[rare]))
      rare = i;
  }
  usize other = rare == 0 ? 1 : 0;
  for (usize i = other + 1; i < m; ++i) {
    if (i != rare &&
        second_byte_cost(x, rare, i) < second_byte_cost(x, rare, other))
      other = i;
  }
  return {rare, other};
}

// The windows starting at starts .. starts + vectors * LANES - 1 whose
// bytes at the filter's two offsets equal the needle's there: bit i for the
// window at starts + i.
static u64 candidates(const u8 *starts, usize vectors, FilterBytes at,
                      lanes::U8x16 rare, lanes::U8x16 other) {
  u64 mask = 0;
  for (usize k = 0; k < vectors; ++k) {
    const u8 *p = starts + k * LANES;
    const lanes::U8x16 a = lanes::equal(lanes::load(p + at.rare), rare);
    const lanes::U8x16 b = lanes::equal(lanes::load(p + at.other), other);
    mask |= u64{lanes::lane_mask(a & b)} << (k * LANES);
  }
  return mask;
}

// Whether none of the BLOCK_BYTES windows starting at `starts` is a
// candidate: four vectors, one branch.
[[gnu::always_inline]] static inline bool
block_lacks_candidates(const u8 *starts, FilterBytes at, lanes::U8x16 rare,
                       lanes::U8x16 other) {
  const u8 *r = starts + at.rare;
  const u8 *o = starts + at.other;
  const lanes::U8x16 h0 =
      lanes::equal(lanes::load(r), rare) & lanes::equal(lanes::load(o), other);
  const lanes::U8x16 h1 = lanes::equal(lanes::load(r + LANES), rare) &
                          lanes::equal(lanes::load(o + LANES), other);
  const lanes::U8x16 h2 = lanes::equal(lanes::load(r + 2 * LANES), rare) &
                          lanes::equal(lanes::load(o + 2 * LANES), other);
  const lanes::U8x16 h3 = lanes::equal(lanes::load(r + 3 * LANES), rare) &
                          lanes::equal(lanes::load(o + 3 * LANES), other);
  return !lanes::any_lane((h0 | h1) | (h2 | h3));
}

// How many leading bytes of the window at `w` equal the needle's, m for a
// match. Sixteen at a time.
static usize equal_prefix(const u8 *w, const u8 *x, usize m) {
  usize i = 0;
  while (m - i >= LANES) {
    const u32 same =
        lanes::lane_mask(lanes::equal(lanes::load(w + i), lanes::load(x + i)));
    if (same != 0xFFFF)
      return i + static_cast<usize>(__builtin_ctz(~same));
    i += LANES;
  }
  while (i < m && w[i] == x[i])
    ++i;
  return i;
}

bool StrSearcher::filtered_next_match(Option<MatchRange> &found) {
  const usize n = hay.len();
  const usize m = needle.len();
  const u8 *h = hay.as_bytes().as_ptr();
  const u8 *x = needle.as_bytes().as_ptr();
  if (m == 1) {
    const Option<usize> at = slice::memchr::memchr(
        x[0], slice::Slice<const u8>(h + position, n - position));
    if (!at.is_some()) {
      position = n;
      return true;
    }
    const usize start = position + *at;
    position = start + 1;
    found = Some(MatchRange{start, start + 1});
    return true;
  }
  const FilterBytes at_bytes = choose_filter_bytes(x, m);
  const lanes::U8x16 rare = lanes::splat(x[at_bytes.rare]);
  const lanes::U8x16 other = lanes::splat(x[at_bytes.other]);
  const usize start_pos = position;
  // The windows starting at pos and later are still to be looked at.
  usize pos = position;
  for (;;) {
    while (pos + m - 1 + BLOCK_BYTES <= n &&
           block_lacks_candidates(h + pos, at_bytes, rare, other))
      pos += BLOCK_BYTES;
    if (pos + m - 1 + LANES > n)
      break;
    const usize vectors =
        pos + m - 1 + BLOCK_BYTES <= n ? BLOCK_BYTES / LANES : 1;
    u64 mask = candidates(h + pos, vectors, at_bytes, rare, other);
    while (mask != 0) {
      const usize at = pos + static_cast<usize>(__builtin_ctzll(mask));
      mask &= mask - 1;
      // The bytes compared: the equal ones and the first that differs.
      const usize equal = equal_prefix(h + at, x, m);
      const usize compared = equal == m ? m : equal + 1;
      comparisons += compared;
      filter_verified += compared;
      if (equal == m) {
        position = at + m;
        if (memory != LONG_PERIOD)
          memory = 0;
        found = Some(MatchRange{at, at + m});
        return true;
      }
      if (filter_verified > 2 * (at - start_pos) + 4 * m) {
        filter_given_up = true;
        position = at + 1;
        if (memory != LONG_PERIOD)
          memory = 0;
        return false;
      }
    }
    pos += vectors * LANES;
  }
  position = pos;
  if (memory != LONG_PERIOD)
    memory = 0;
  return false;
}

// The mirror image: windows ending at or before `end`, the rightmost
// first, blocks of them moving towards the start.
bool StrSearcher::filtered_next_match_back(Option<MatchRange> &found) {
  const usize m = needle.len();
  const u8 *h = hay.as_bytes().as_ptr();
  const u8 *x = needle.as_bytes().as_ptr();
  if (m == 1) {
    const Option<usize> at =
        slice::memchr::memrchr(x[0], slice::Slice<const u8>(h, end));
    if (!at.is_some()) {
      end = 0;
      return true;
    }
    end = *at;
    found = Some(MatchRange{*at, *at + 1});
    return true;
  }
  const FilterBytes at_bytes = choose_filter_bytes(x, m);
  const lanes::U8x16 rare = lanes::splat(x[at_bytes.rare]);
  const lanes::U8x16 other = lanes::splat(x[at_bytes.other]);
  const usize start_end = end;
  // The windows ending at e and before are still to be looked at; a step
  // takes those starting at e - m + 1 - vectors * LANES .. e - m.
  usize e = end;
  for (;;) {
    while (e + 1 >= m + BLOCK_BYTES &&
           block_lacks_candidates(h + (e + 1 - m - BLOCK_BYTES), at_bytes, rare,
                                  other))
      e -= BLOCK_BYTES;
    if (e + 1 < m + LANES)
      break;
    const usize vectors = e + 1 >= m + BLOCK_BYTES ? BLOCK_BYTES / LANES : 1;
    const usize base = e + 1 - m - vectors * LANES;
    u64 mask = candidates(h + base, vectors, at_bytes, rare, other);
    while (mask != 0) {
      const usize top = 63 - static_cast<usize>(__builtin_clzll(mask));
      mask &= ~(u64{1} << top);
      const usize at = base + top;
      // The bytes compared: the equal ones and the first that differs.
      const usize equal = equal_prefix(h + at, x, m);
      const usize compared = equal == m ? m : equal + 1;
      comparisons += compared;
      filter_verified_back += compared;
      if (equal == m) {
        end = at;
        if (memory_back != LONG_PERIOD)
          memory_back = m;
        found = Some(MatchRange{at, at + m});
        return true;
      }
      if (filter_verified_back > 2 * (start_end - (at + m)) + 4 * m) {
        filter_given_up_back = true;
        end = at + m - 1;
        if (memory_back != LONG_PERIOD)
          memory_back = m;
        return false;
      }
    }
    e -= vectors * LANES;
  }
  end = e;
  if (memory_back != LONG_PERIOD)
    memory_back = m;
  return false;
}

Option<MatchRange> StrSearcher::next_match_back() {
  if (is_empty) {
    for (;;) {
      const SearchStep step = empty_next_back();
      if (step.kind == StepKind::Match)
        return Some(MatchRange{step.start, step.end});
      if (step.kind == StepKind::Done)
        return None;
    }
  }
  if (!filter_given_up_back) {
    Option<MatchRange> found = None;
    if (filtered_next_match_back(found))
      return found;
  }
  const SearchStep step = two_way_next_back<false>(memory == LONG_PERIOD);
  if (step.kind == StepKind::Match)
    return Some(MatchRange{step.start, step.end});
  return None;
}

// Windows shorter than this are scanned byte by byte.
static constexpr usize BYTE_SEARCH_MIN = 16;

static Option<usize> find_byte(u8 x, Str hay, usize from, usize to) {
  const slice::Slice<const u8> window(hay.as_bytes().as_ptr() + from,
                                      to - from);
  if (window.len() < BYTE_SEARCH_MIN)
    return slice::memchr::memchr_naive(x, window);
  return slice::memchr::memchr(x, window);
}

static Option<usize> find_byte_back(u8 x, Str hay, usize from, usize to) {
  const slice::Slice<const u8> window(hay.as_bytes().as_ptr() + from,
                                      to - from);
  if (window.len() < BYTE_SEARCH_MIN)
    return slice::memchr::memrchr_naive(x, window);
  return slice::memchr::memrchr(x, window);
}

Option<MatchRange> CharSearcher::next_match() {
  const u8 last = utf8_encoded[utf8_size - 1];
  for (;;) {
    const Option<usize> hit = find_byte(last, hay, finger, finger_back);
    if (!hit.is_some()) {
      finger = finger_back;
      return None;
    }
    finger += *hit + 1;
    if (finger >= utf8_size) {
      const usize start = finger - utf8_size;
      if (__builtin_memcmp(hay.as_ptr() + start, utf8_encoded, utf8_size) == 0)
        return Some(MatchRange{start, finger});
    }
  }
}

Option<MatchRange> CharSearcher::next_match_back() {
  const u8 last = utf8_encoded[utf8_size - 1];
  const usize shift = utf8_size - 1u;
  for (;;) {
    const Option<usize> hit = find_byte_back(last, hay, finger, finger_back);
    if (!hit.is_some()) {
      finger_back = finger;
      return None;
    }
    const usize index = finger + *hit;
    if (index >= shift) {
      const usize start = index - shift;
      if (__builtin_memcmp(hay.as_ptr() + start, utf8_encoded, utf8_size) ==
          0) {
        finger_back = start;
        return Some(MatchRange{start, start + utf8_size});
      }
    }
    finger_back = index;
  }
}

} // namespace velk::core::str::pattern
