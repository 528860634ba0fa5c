// The string operations over searchers that are compiled once: contains and
// the trims.
#include "core/src/str/search.h"

#include "core/src/char/methods.h"

namespace velk::core::str {

bool contains(Str haystack, Str needle) {
  if (needle.is_empty())
    return true;
  // Only a needle shorter than the haystack gets past these two length checks. An equal length can
  // match only at offset 0, so one comparison settles it without building a searcher.
  if (needle.len() > haystack.len())
    return false;
  if (needle.len() == haystack.len())
    return needle == haystack;
  pattern::StrSearcher s(haystack, needle);
  return s.next_match().is_some();
}

Str trim_start_matches(Str s, Str needle) {
  pattern::StrSearcher searcher(s, needle);
  // Stays at the end if the steps run out with no Reject, so "aaa" trimmed of "a" comes out empty.
  usize from = s.len();
  for (;;) {
    const pattern::SearchStep step = searcher.next();
    if (step.kind == pattern::StepKind::Match)
      continue;
    // The first Reject starts where the last leading match ended, which is the cut.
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

// The end is trimmed from what the start left, so overlapping matches go to the start: "ababa"
// without "aba" gives "ba".
Str trim_matches(Str s, Str needle) {
  return trim_end_matches(trim_start_matches(s, needle), needle);
}

// The length of the leading (or trailing) run of white space.
static usize white_space_prefix(Str s) {
  Chars it = s.chars();
  for (;;) {
    // Measured before next() consumes the character, so the one that stops the loop stays in the
    // text. For "  a" the loop stops with rest at 1 and returns 3 - 1 = 2.
    const usize rest = it.rest().len();
    Option<Char> c = it.next();
    if (!c.is_some() || !char_::is_whitespace(*c))
      return s.len() - rest;
  }
}

static usize white_space_suffix_start(Str s) {
  Chars it = s.chars();
  for (;;) {
    const usize rest = it.rest().len();
    Option<Char> c = it.next_back();
    if (!c.is_some() || !char_::is_whitespace(*c))
      return rest;
  }
}

Str trim_start(Str s) {
  return s.substr_unchecked(white_space_prefix(s), s.len());
}

Str trim_end(Str s) {
  return s.substr_unchecked(0, white_space_suffix_start(s));
}

Str trim(Str s) { return trim_end(trim_start(s)); }

} // namespace velk::core::str
