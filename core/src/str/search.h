// Searching, splitting and trimming strings by a substring or a character.
//
//   Str line = "key = value";
//   Option<usize> at = velk::find(line, "=");         // Some(4)
//   auto kv = velk::split_once(line, '=');           // ("key ", " value")
//   for (Str field : velk::split("a,b,,c", ",")) ... // "a" "b" "" "c"
//   Str word = velk::trim("\t word \u3000");         // "word"
//
// A pattern is a string (`Str`, searched by Two-Way in linear time) or a
// character (`Char`). An empty string pattern matches at every character
// boundary. Positions are byte offsets and always character boundaries.
#pragma once

#include "core/src/char/char.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/cxx/utility.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/str/pattern.h"
#include "core/src/str/str.h"

namespace velk::core::str {

namespace detail {

template <class P>
concept Pattern = cxx::is_same_v<P, Str> || cxx::is_same_v<P, Char>;

inline pattern::StrSearcher searcher(Str haystack, Str needle) {
  return pattern::StrSearcher(haystack, needle);
}
inline pattern::CharSearcher searcher(Str haystack, Char needle) {
  return pattern::CharSearcher(haystack, needle);
}

template <class P>
using SearcherOf = decltype(searcher(Str(), cxx::declval<P>()));

} // namespace detail

// Whether `needle` occurs in `haystack`. An empty needle always does.
[[nodiscard]] VELK_EXPORT bool contains(Str haystack, Str needle);
[[nodiscard]] inline bool contains(Str haystack, Char needle) {
  return pattern::CharSearcher(haystack, needle).next_match().is_some();
}

// The start of the first (find) or last (rfind) occurrence, or None.
template <detail::Pattern P>
[[nodiscard]] Option<usize> find(Str haystack, P needle) {
  auto s = detail::searcher(haystack, needle);
  Option<pattern::MatchRange> m = s.next_match();
  if (!m.is_some())
    return None;
  return Some(m->start);
}
template <detail::Pattern P>
[[nodiscard]] Option<usize> rfind(Str haystack, P needle) {
  auto s = detail::searcher(haystack, needle);
  Option<pattern::MatchRange> m = s.next_match_back();
  if (!m.is_some())
    return None;
  return Some(m->start);
}

// The parts of a string between the matches of a pattern, front to back
// (`split`) or back to front (`rsplit`); n matches give n + 1 parts, empty
// ones included. A range for a range-for loop, and an iterator with next().
template <class Searcher, bool REVERSE> class SplitIter {
public:
  SplitIter(Str haystack, Searcher s)
      : hay(haystack), start(0), end_idx(haystack.len()), matcher(s),
        finished(false) {}

  // The next part, or None after the last.
  Option<Str> next() {
    if (finished)
      return None;
    Option<pattern::MatchRange> m =
        REVERSE ? matcher.next_match_back() : matcher.next_match();
    if (!m.is_some()) {
      finished = true;
      return Some(hay.substr_unchecked(start, end_idx));
    }
    if (REVERSE) {
      Str part = hay.substr_unchecked(m->end, end_idx);
      end_idx = m->start;
      return Some(part);
    }
    Str part = hay.substr_unchecked(start, m->start);
    start = m->end;
    return Some(part);
  }

  class iterator {
  public:
    Str operator*() const { return *current; }
    iterator &operator++() {
      current = split->next();
      return *this;
    }
    bool operator==(decltype(nullptr)) const { return !current.is_some(); }

  private:
    friend class SplitIter;
    iterator(SplitIter *s) : split(s), current(s->next()) {}
    SplitIter *split;
    Option<Str> current;
  };
  iterator begin() { return iterator(this); }
  // The end of the range; compares equal to an iterator past the last part.
  decltype(nullptr) end() const { return nullptr; }

private:
  Str hay;
  usize start;
  usize end_idx;
  Searcher matcher;
  bool finished;
};

template <detail::Pattern P>
[[nodiscard]] SplitIter<detail::SearcherOf<P>, false> split(Str haystack,
                                                            P pattern) {
  return {haystack, detail::searcher(haystack, pattern)};
}
template <detail::Pattern P>
[[nodiscard]] SplitIter<detail::SearcherOf<P>, true> rsplit(Str haystack,
                                                            P pattern) {
  return {haystack, detail::searcher(haystack, pattern)};
}

struct SplitOnce {
  Str before;
  Str after;
};

// The parts before and after the first match, or None without one.
template <detail::Pattern P>
[[nodiscard]] Option<SplitOnce> split_once(Str haystack, P pattern) {
  auto s = detail::searcher(haystack, pattern);
  Option<pattern::MatchRange> m = s.next_match();
  if (!m.is_some())
    return None;
  return Some(SplitOnce{haystack.substr_unchecked(0, m->start),
                        haystack.substr_unchecked(m->end, haystack.len())});
}

// The string without the matches of `needle` at its start, at its end, or
// at both; each match must begin where the previous one ended. An empty
// needle removes nothing.
[[nodiscard]] VELK_EXPORT Str trim_start_matches(Str s, Str needle);
[[nodiscard]] VELK_EXPORT Str trim_end_matches(Str s, Str needle);
[[nodiscard]] VELK_EXPORT Str trim_matches(Str s, Str needle);

// The string without leading and trailing white space (the Unicode
// White_Space property: ASCII spaces, tabs and line breaks, U+0085, U+00A0,
// U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
[[nodiscard]] VELK_EXPORT Str trim(Str s);
[[nodiscard]] VELK_EXPORT Str trim_start(Str s);
[[nodiscard]] VELK_EXPORT Str trim_end(Str s);

} // namespace velk::core::str

namespace velk {
using core::str::contains;
using core::str::find;
using core::str::rfind;
using core::str::rsplit;
using core::str::split;
using core::str::split_once;
using core::str::trim;
using core::str::trim_end;
using core::str::trim_end_matches;
using core::str::trim_matches;
using core::str::trim_start;
using core::str::trim_start_matches;
} // namespace velk
