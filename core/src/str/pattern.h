// Searchers: the step streams behind substring and character search in a
// string, and under split, trim and contains (core/src/str/search.h).
//
//   StrSearcher s(haystack, "needle");
//   for (SearchStep step = s.next(); step.kind != StepKind::Done;
//        step = s.next()) { ... }
//
// A searcher reports its progress over the haystack as steps: Match(start,
// end), Reject(start, end) or Done. Forward steps tile the haystack from the
// front, backward ones from the back; every position a step reports is a
// character boundary, and matches do not overlap.
#pragma once

#include "core/src/char/char.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/str/str.h"

namespace velk::core::str::pattern {

enum class StepKind : u8 { Match, Reject, Done };

struct SearchStep {
  StepKind kind;
  usize start;
  usize end;
  friend constexpr bool operator==(SearchStep, SearchStep) = default;
};

// A match: the byte range [start, end) of the haystack.
struct MatchRange {
  usize start;
  usize end;
  friend constexpr bool operator==(MatchRange, MatchRange) = default;
};

// Substring search by the Two-Way algorithm (Crochemore and Perrin): linear
// time, constant space, whatever the needle and haystack.
class StrSearcher {
public:
  VELK_EXPORT StrSearcher(Str haystack, Str needle);

  // The next forward step; a match is found no earlier than every Reject
  // before it allows.
  [[nodiscard]] VELK_EXPORT SearchStep next();
  [[nodiscard]] VELK_EXPORT SearchStep next_back();
  // The next match, skipping the rejected stretches faster than next().
  [[nodiscard]] VELK_EXPORT Option<MatchRange> next_match();
  [[nodiscard]] VELK_EXPORT Option<MatchRange> next_match_back();

  [[nodiscard]] Str haystack() const { return hay; }

  // The comparisons of needle and haystack bytes made so far: linear in
  // the haystack's length, which the tests check on adversarial inputs.
  [[nodiscard]] usize byte_comparisons() const { return comparisons; }

  // The Two-Way state, for tests: the critical factorisations and the
  // period, or whether the needle is empty.
  [[nodiscard]] bool empty_needle() const { return is_empty; }
  [[nodiscard]] usize critical_position() const { return crit_pos; }
  [[nodiscard]] usize critical_position_back() const { return crit_pos_back; }
  [[nodiscard]] usize needle_period() const { return period; }
  [[nodiscard]] bool long_period() const { return memory == LONG_PERIOD; }

  // (critical position, period) of the maximal suffix of `needle` under
  // the byte order, or under the reversed order when `order_greater`.
  struct Suffix {
    usize pos;
    usize period;
  };
  [[nodiscard]] static Suffix maximal_suffix(Str needle, bool order_greater);
  // The critical position of the reversed needle, from its end, with the
  // period known to be `known_period`.
  [[nodiscard]] static usize
  reverse_maximal_suffix(Str needle, usize known_period, bool order_greater);

private:
  static constexpr usize LONG_PERIOD = ~usize{0};

  template <bool REJECTS> SearchStep two_way_next(bool long_period);
  template <bool REJECTS> SearchStep two_way_next_back(bool long_period);
  bool filtered_next_match(Option<MatchRange> &found);
  bool filtered_next_match_back(Option<MatchRange> &found);
  SearchStep empty_next();
  SearchStep empty_next_back();
  [[nodiscard]] bool byteset_contains(u8 b) const {
    return ((byteset >> (b & 63)) & 1) != 0;
  }

  Str hay;
  Str needle;
  bool is_empty;
  // Empty needle: position, end and these flags.
  bool is_match_fw = true;
  bool is_match_bw = true;
  bool is_finished = false;
  // Two-Way.
  usize crit_pos = 0;
  usize crit_pos_back = 0;
  usize period = 0;
  u64 byteset = 0;
  usize memory = 0;
  usize memory_back = 0;
  // Both states: the unsearched window [position, end).
  usize position = 0;
  usize end = 0;
  usize comparisons = 0;
  // The vector filters of next_match and next_match_back: the bytes each
  // compared in full, and whether it gave up on this haystack.
  usize filter_verified = 0;
  usize filter_verified_back = 0;
  bool filter_given_up = false;
  bool filter_given_up_back = false;
};

// Character search: finds the last byte of the character's UTF-8 encoding
// with the byte search and checks the whole encoding there.
class CharSearcher {
public:
  CharSearcher(Str haystack, Char needle);

  [[nodiscard]] VELK_EXPORT Option<MatchRange> next_match();
  [[nodiscard]] VELK_EXPORT Option<MatchRange> next_match_back();

  [[nodiscard]] Str haystack() const { return hay; }

private:
  Str hay;
  usize finger;
  usize finger_back;
  Char needle;
  u8 utf8_size;
  u8 utf8_encoded[4];
};

inline CharSearcher::CharSearcher(Str haystack, Char c)
    : hay(haystack), finger(0), finger_back(haystack.len()), needle(c),
      utf8_size(0), utf8_encoded{} {
  const u32 v = c.to_u32();
  if (v < 0x80) {
    utf8_encoded[0] = static_cast<u8>(v);
    utf8_size = 1;
  } else if (v < 0x800) {
    utf8_encoded[0] = static_cast<u8>(0xC0 | (v >> 6));
    utf8_encoded[1] = static_cast<u8>(0x80 | (v & 0x3F));
    utf8_size = 2;
  } else if (v < 0x10000) {
    utf8_encoded[0] = static_cast<u8>(0xE0 | (v >> 12));
    utf8_encoded[1] = static_cast<u8>(0x80 | ((v >> 6) & 0x3F));
    utf8_encoded[2] = static_cast<u8>(0x80 | (v & 0x3F));
    utf8_size = 3;
  } else {
    utf8_encoded[0] = static_cast<u8>(0xF0 | (v >> 18));
    utf8_encoded[1] = static_cast<u8>(0x80 | ((v >> 12) & 0x3F));
    utf8_encoded[2] = static_cast<u8>(0x80 | ((v >> 6) & 0x3F));
    utf8_encoded[3] = static_cast<u8>(0x80 | (v & 0x3F));
    utf8_size = 4;
  }
}

} // namespace velk::core::str::pattern
