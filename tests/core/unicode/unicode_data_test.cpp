// Every property test and case mapping of every character against the
// expected data the table generator writes straight from the Unicode
// Character Database (tests/core/unicode/data/ucd_expected.txt), so that the
// C++ lookups are checked and not only the generator's own decoding.
#include "core/src/char/methods.h"
#include "core/src/unicode/printable.h"
#include "core/src/unicode/unicode_data.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace char_ = velk::core::char_;
namespace conv = velk::core::unicode::unicode_data::conversions;

constexpr uint32_t N_CODE_POINTS = 0x110000;

// Bits of the property mask, in the order of the file's header.
enum Bit : unsigned {
  ALPHABETIC,
  LOWERCASE,
  UPPERCASE,
  CASED,
  CASE_IGNORABLE,
  GRAPHEME_EXTEND,
  NUMERIC,
  WHITE_SPACE,
  PRINTABLE,
  N_BITS
};
const char *const BIT_NAMES[N_BITS] = {
    "Alphabetic",      "Lowercase", "Uppercase",   "Cased",    "Case_Ignorable",
    "Grapheme_Extend", "Numeric",   "White_Space", "Printable"};

struct Expected {
  std::vector<uint16_t> mask = std::vector<uint16_t>(N_CODE_POINTS);
  std::map<uint32_t, std::vector<uint32_t>> lower, upper;
};

const Expected &expected() {
  static const Expected data = [] {
    Expected e;
    std::ifstream in(VELK_SOURCE_DIR
                     "/tests/core/unicode/data/ucd_expected.txt");
    EXPECT_TRUE(in.is_open());
    std::string line;
    std::vector<std::pair<uint32_t, uint16_t>> runs;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#')
        continue;
      std::istringstream fields(line);
      char tag;
      uint32_t cp;
      fields >> tag >> std::hex >> cp;
      if (tag == 'P') {
        uint32_t mask;
        fields >> mask;
        runs.emplace_back(cp, static_cast<uint16_t>(mask));
        continue;
      }
      std::vector<uint32_t> mapped;
      for (uint32_t v; fields >> v;)
        mapped.push_back(v);
      (tag == 'L' ? e.lower : e.upper)[cp] = mapped;
    }
    for (size_t i = 0; i < runs.size(); ++i) {
      uint32_t end = i + 1 < runs.size() ? runs[i + 1].first : N_CODE_POINTS;
      for (uint32_t c = runs[i].first; c < end; ++c)
        e.mask[c] = runs[i].second;
    }
    return e;
  }();
  return data;
}

uint16_t actual_mask(velk::Char c) {
  bool bits[N_BITS] = {char_::is_alphabetic(c),
                       char_::is_lowercase(c),
                       char_::is_uppercase(c),
                       char_::is_cased(c),
                       char_::is_case_ignorable(c),
                       char_::is_grapheme_extended(c),
                       char_::is_numeric(c),
                       char_::is_whitespace(c),
                       velk::core::unicode::printable::is_printable(c)};
  uint16_t m = 0;
  for (unsigned b = 0; b < N_BITS; ++b)
    m = static_cast<uint16_t>(m | (bits[b] ? 1u << b : 0u));
  return m;
}

// The mapped characters: the first always (NUL maps to NUL), then up to
// the first NUL.
std::vector<uint32_t> as_vector(conv::CaseMapping m) {
  std::vector<uint32_t> v{m.chars[0].to_u32()};
  for (size_t i = 1; i < 3 && m.chars[i] != U'\0'; ++i)
    v.push_back(m.chars[i].to_u32());
  return v;
}

// Reports at most a few differences per property, with the code point.
struct Mismatches {
  int reported = 0;
  void add(const std::string &what, uint32_t cp) {
    if (++reported <= 20)
      ADD_FAILURE() << what << " differs at U+" << std::hex << cp;
  }
};

// The whole code space, `stride` apart: 1 for the full sweep.
void check_code_points(uint32_t stride) {
  const Expected &e = expected();
  ASSERT_FALSE(e.lower.empty());
  ASSERT_FALSE(e.upper.empty());
  Mismatches bad;
  for (uint32_t v = 0; v < N_CODE_POINTS; v += stride) {
    velk::Option<velk::Char> c = char_::from_u32(v);
    if (c.is_none())
      continue;
    uint16_t got = actual_mask(*c);
    uint16_t want = e.mask[v];
    for (unsigned b = 0; b < N_BITS; ++b)
      if (((got ^ want) >> b) & 1)
        bad.add(BIT_NAMES[b], v);
    auto lo = e.lower.find(v);
    std::vector<uint32_t> want_lower =
        lo == e.lower.end() ? std::vector<uint32_t>{v} : lo->second;
    if (as_vector(conv::to_lower(*c)) != want_lower)
      bad.add("to_lower", v);
    auto up = e.upper.find(v);
    std::vector<uint32_t> want_upper =
        up == e.upper.end() ? std::vector<uint32_t>{v} : up->second;
    if (as_vector(conv::to_upper(*c)) != want_upper)
      bad.add("to_upper", v);
  }
  EXPECT_EQ(bad.reported, 0);
}

TEST(UnicodeData, EveryCharacterMatchesTheDatabase) { check_code_points(1); }

// Facts only Unicode 17.0.0 has, so that tables a version behind fail here
// by name as well as in the sweep.
TEST(UnicodeData, IsUnicode17) {
  EXPECT_TRUE(char_::is_alphabetic(U'\U00033479'));
  EXPECT_FALSE(char_::is_alphabetic(U'\U0003347A'));
  EXPECT_TRUE(velk::core::unicode::printable::is_printable(U'\U00033479'));
  EXPECT_FALSE(velk::core::unicode::printable::is_printable(U'\U0003347A'));
  size_t alphabetic = 0;
  for (uint32_t v = 0; v < N_CODE_POINTS; ++v) {
    velk::Option<velk::Char> c = char_::from_u32(v);
    if (c.is_some() && char_::is_alphabetic(*c))
      ++alphabetic;
  }
  EXPECT_EQ(alphabetic, 147421u);
}

} // namespace
