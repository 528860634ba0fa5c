// A slow, obvious substring search and the checks that a searcher's results
// and step streams agree with it, for the string-searching tests and fuzz
// targets.
#pragma once

#include "core/src/str/pattern.h"
#include "core/src/str/search.h"

#include <string>
#include <string_view>
#include <vector>

namespace velk_test::search_reference {

using velk::core::str::pattern::SearchStep;
using velk::core::str::pattern::StepKind;
using velk::core::str::pattern::StrSearcher;

// Computes the expected matches by trying offsets one at a time, from the front and from the back,
// then holds the library's results against those two lists. check_pair goes from whole matches to
// single steps, then to contains, find, rfind and the splits, and returns at the first
// disagreement. Offsets are in bytes throughout, and the boundary test decides where an empty
// needle matches and where a step may begin or end.
inline velk::Str as_str(std::string_view s) {
  return velk::Str(s.data(), s.size());
}

inline bool boundary(std::string_view s, size_t i) {
  // Both ends of the string count as boundaries; inside it, a byte of the form 10xxxxxx continues
  // a character. In the two-byte C3 A9, offset 1 is therefore not one.
  return i == 0 || i >= s.size() ||
         (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
}

// Non-overlapping match starts, leftmost first; for an empty needle every
// character boundary.
inline std::vector<size_t> forward_matches(std::string_view h,
                                           std::string_view x) {
  std::vector<size_t> out;
  if (x.empty()) {
    // The end offset is included, so an empty needle in "ab" matches at 0, 1 and 2.
    for (size_t i = 0; i <= h.size(); ++i)
      if (boundary(h, i))
        out.push_back(i);
    return out;
  }
  size_t i = 0;
  // Adding on the left avoids an unsigned wraparound when the needle is longer than the haystack.
  while (i + x.size() <= h.size()) {
    if (h.compare(i, x.size(), x) == 0) {
      out.push_back(i);
      // Skips the whole match so that matches do not overlap: "aa" in "aaa" matches at 0 only,
      // while the backward search finds 1 only.
      i += x.size();
    } else {
      ++i;
    }
  }
  return out;
}

// Non-overlapping match starts, rightmost first.
inline std::vector<size_t> backward_matches(std::string_view h,
                                            std::string_view x) {
  std::vector<size_t> out;
  if (x.empty()) {
    for (size_t i = h.size() + 1; i-- > 0;)
      if (boundary(h, i))
        out.push_back(i);
    return out;
  }
  // e is the exclusive end of the candidate. The needle is not empty here, so e is at least 1
  // whenever it is decremented.
  size_t e = h.size();
  while (e >= x.size()) {
    if (h.compare(e - x.size(), x.size(), x) == 0) {
      out.push_back(e - x.size());
      e -= x.size();
    } else {
      --e;
    }
  }
  return out;
}

// "" when every result of the searchers and operations over (h, x) agrees
// with the reference, else what differs.
inline std::string check_pair(std::string_view h, std::string_view x) {
  const velk::Str hs = as_str(h), xs = as_str(x);
  const std::vector<size_t> fw = forward_matches(h, x);
  const std::vector<size_t> bw = backward_matches(h, x);
  {
    // Each walk starts on a fresh searcher, because stepping uses up its position.
    StrSearcher s(hs, xs);
    std::vector<size_t> got;
    for (auto m = s.next_match(); m.is_some(); m = s.next_match())
      got.push_back(m->start);
    if (got != fw)
      return "next_match differs";
  }
  {
    StrSearcher s(hs, xs);
    std::vector<size_t> got;
    for (auto m = s.next_match_back(); m.is_some(); m = s.next_match_back())
      got.push_back(m->start);
    if (got != bw)
      return "next_match_back differs";
  }
  // Forward steps tile [0, len) in order, on boundaries, with the matches.
  {
    StrSearcher s(hs, xs);
    std::vector<size_t> got;
    size_t at = 0;
    // The bound ends the loop if Done never comes. Correct streams stay well under it: at most one
    // non-empty step per byte, plus an empty match per boundary for an empty needle.
    for (int guard = 0; guard < 4 * static_cast<int>(h.size()) + 8; ++guard) {
      SearchStep st = s.next();
      if (st.kind == StepKind::Done)
        break;
      // A step must start where the last one ended; an empty match passes and leaves the position
      // unchanged.
      if (st.start != at || st.end < st.start || st.end > h.size())
        return "forward steps do not tile";
      if (!boundary(h, st.start) || !boundary(h, st.end))
        return "forward step off a character boundary";
      if (st.kind == StepKind::Match) {
        if (st.end - st.start != x.size())
          return "forward match of the wrong length";
        got.push_back(st.start);
      } else if (st.end == st.start) {
        return "empty reject";
      }
      at = st.end;
    }
    // Catches an early Done as well as a walk cut off by the guard.
    if (at != h.size())
      return "forward steps stop before the end";
    if (got != fw)
      return "forward step matches differ";
  }
  {
    StrSearcher s(hs, xs);
    std::vector<size_t> got;
    size_t at = h.size();
    for (int guard = 0; guard < 4 * static_cast<int>(h.size()) + 8; ++guard) {
      SearchStep st = s.next_back();
      if (st.kind == StepKind::Done)
        break;
      // Mirrors the forward walk: each step must end where the previous one started, beginning
      // from the haystack's end.
      if (st.end != at || st.end < st.start)
        return "backward steps do not tile";
      if (!boundary(h, st.start) || !boundary(h, st.end))
        return "backward step off a character boundary";
      if (st.kind == StepKind::Match)
        got.push_back(st.start);
      else if (st.end == st.start)
        return "empty backward reject";
      at = st.start;
    }
    if (at != 0)
      return "backward steps stop before the start";
    if (got != bw)
      return "backward step matches differ";
  }
  const bool want_contains = !fw.empty();
  if (velk::contains(hs, xs) != want_contains)
    return "contains differs";
  auto f = velk::find(hs, xs);
  if (f.is_some() != want_contains || (want_contains && *f != fw[0]))
    return "find differs";
  auto r = velk::rfind(hs, xs);
  // bw lists the rightmost match first, so its first entry is what rfind must return.
  if (r.is_some() != want_contains || (want_contains && *r != bw[0]))
    return "rfind differs";
  if (!x.empty()) {
    std::vector<std::string> parts;
    for (velk::Str part : velk::split(hs, xs))
      parts.emplace_back(part.as_ptr(), part.len());
    // Each match separates two parts, empty ones included: "a,b," split at "," gives "a", "b" and
    // "".
    if (parts.size() != fw.size() + 1)
      return "split gives the wrong number of parts";
    std::string joined;
    // Putting the needle back between the parts must give the haystack again, which catches cuts
    // of the right number in the wrong places.
    for (size_t i = 0; i < parts.size(); ++i)
      joined += (i ? std::string(x) : "") + parts[i];
    if (joined != h)
      return "split parts do not rebuild the haystack";
    std::vector<std::string> rparts;
    for (velk::Str part : velk::rsplit(hs, xs))
      rparts.emplace_back(part.as_ptr(), part.len());
    if (rparts.size() != bw.size() + 1)
      return "rsplit gives the wrong number of parts";
  }
  return "";
}

} // namespace velk_test::search_reference
