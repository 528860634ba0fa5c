// The string operations over searchers that are compiled once: contains and
// the trims.
#include "core/src/str/search.h"

namespace velk::core::str {

bool contains(Str haystack, Str needle) {
  if (needle.is_empty())
    return true;
  if (needle.len() > haystack.len())
    return false;
  if (needle.len() == haystack.len())
    return needle == haystack;
  pattern::StrSearcher s(haystack, needle);
  return s.next_match().is_some();
}

Str trim_start_matches(Str s, Str needle) {
  pattern::StrSearcher searcher(s, needle);
  usize from = s.len();
  for (;;) {
    const pattern::SearchStep step = searcher.next();
    if (step.kind == pattern::StepKind::Match)
      continue;
    if (step.kind == pattern::StepKind::Reject)
      from = step.start;
    break;
  }
  return s.substr_unchecked(from, s.len());
}

Str trim_end_matches(Str s, Str needle) {
  pattern::StrSearcher searcher(s, needle);
  usize to = 0;
  for (;;) {
    const pattern::SearchStep step = searcher.next_back();
    if (step.kind == pattern::StepKind::Match)
      continue;
    if (step.kind == pattern::StepKind::Reject)
      to = step.end;
    break;
  }
  return s.substr_unchecked(0, to);
}

Str trim_matches(Str s, Str needle) {
  return trim_end_matches(trim_start_matches(s, needle), needle);
}

// FIXME(unicode): use the White_Space property and the UTF-8 decoder of
// the Unicode module once they are in; until then this small copy.
static bool is_white_space(u32 c) {
  if (c == ' ' || (c >= 0x09 && c <= 0x0D))
    return true;
  if (c < 0x85)
    return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

// The code point of the well-formed UTF-8 sequence of `width` bytes at p.
static u32 decode(const u8 *p, usize width) {
  switch (width) {
  case 1:
    return p[0];
  case 2:
    return (u32{p[0] & 0x1Fu} << 6) | (p[1] & 0x3Fu);
  case 3:
    return (u32{p[0] & 0x0Fu} << 12) | (u32{p[1] & 0x3Fu} << 6) |
           (p[2] & 0x3Fu);
  default:
    return (u32{p[0] & 0x07u} << 18) | (u32{p[1] & 0x3Fu} << 12) |
           (u32{p[2] & 0x3Fu} << 6) | (p[3] & 0x3Fu);
  }
}

static usize white_space_prefix(Str s) {
  const u8 *p = s.as_bytes().as_ptr();
  usize i = 0;
  while (i < s.len()) {
    usize width = pattern::utf8_char_width(p[i]);
    if (width > s.len() - i)
      width = s.len() - i;
    if (!is_white_space(decode(p + i, width)))
      break;
    i += width;
  }
  return i;
}

static usize white_space_suffix_start(Str s) {
  const u8 *p = s.as_bytes().as_ptr();
  usize e = s.len();
  while (e > 0) {
    usize start = e - 1;
    while (start > 0 && !pattern::is_char_boundary(s, start))
      --start;
    if (!is_white_space(decode(p + start, e - start)))
      break;
    e = start;
  }
  return e;
}

Str trim_start(Str s) {
  return s.substr_unchecked(white_space_prefix(s), s.len());
}

Str trim_end(Str s) {
  return s.substr_unchecked(0, white_space_suffix_start(s));
}

Str trim(Str s) { return trim_end(trim_start(s)); }

} // namespace velk::core::str
