// Case conversion of whole strings: the ASCII block path, multi-character
// mappings and the final-sigma rule.
#include "alloc/src/str.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using velk::alloc::str::to_lowercase;
using velk::alloc::str::to_uppercase;

std::string lower(const std::string &s) {
  velk::String out = to_lowercase(velk::Str(s.data(), s.size()));
  return std::string(out.as_str().as_ptr(), out.len());
}
std::string upper(const std::string &s) {
  velk::String out = to_uppercase(velk::Str(s.data(), s.size()));
  return std::string(out.as_str().as_ptr(), out.len());
}

struct CaseCase {
  std::string in, lower, upper;
};

const CaseCase CASES[] = {
    {"", "", ""},
    // 20 bytes: one 16-byte block, then four single bytes.
    {"Hello, World! AZaz@[", "hello, world! azaz@[", "HELLO, WORLD! AZAZ@["},
    // Every byte around the letters, in whole blocks.
    {"@AZ[`az{@AZ[`az{@AZ[`az{@AZ[`az{", "@az[`az{@az[`az{@az[`az{@az[`az{",
     "@AZ[`AZ{@AZ[`AZ{@AZ[`AZ{@AZ[`AZ{"},
    // A non-ASCII byte inside the first block stops the block path there.
    {"ABCDEFGH\xC3\x89IJKLMNOPQRS", "abcdefgh\xC3\xA9ijklmnopqrs",
     "ABCDEFGH\xC3\x89IJKLMNOPQRS"},
    {"\xC4\xB0", "i\xCC\x87", "\xC4\xB0"}, // U+0130
    {"stra\xC3\x9F"
     "e",
     "stra\xC3\x9F"
     "e",
     "STRASSE"},                             // U+00DF
    {"\xEF\xAC\x83", "\xEF\xAC\x83", "FFI"}, // U+FB03
};

TEST(StrCase, MapsEveryCharacter) {
  for (const CaseCase &c : CASES) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(lower(c.in), c.lower);
    EXPECT_EQ(upper(c.in), c.upper);
  }
}

const std::string SIGMA = "\xCE\xA3"; // U+03A3
const std::string SMALL = "\xCF\x83"; // U+03C3
const std::string FINAL = "\xCF\x82"; // U+03C2

struct SigmaCase {
  std::string in, lower;
};

const SigmaCase SIGMA_CASES[] = {
    {SIGMA, SMALL},                           // alone
    {"A" + SIGMA, "a" + FINAL},               // after a letter, at the end
    {"A" + SIGMA + "B", "a" + SMALL + "b"},   // between letters
    {"A'" + SIGMA, "a'" + FINAL},             // case-ignorable before it
    {"A" + SIGMA + "'", "a" + FINAL + "'"},   // case-ignorable after it
    {"A" + SIGMA + "'B", "a" + SMALL + "'b"}, // ignorable, then a letter
    {"1" + SIGMA, "1" + SMALL},               // not cased before it
    {"A" + SIGMA + " B", "a" + FINAL + " b"}, // a space is not ignorable
    {"\xCE\x9F\xCE\x94\xCE\xA5\xCE\xA3\xCE\xA3\xCE\x95\xCE\x8E\xCE\xA3",
     "\xCE\xBF\xCE\xB4\xCF\x85\xCF\x83\xCF\x83\xCE\xB5\xCF\x8D\xCF\x82"},
};

TEST(StrCase, CapitalSigmaTakesTheFinalFormAtTheEndOfAWord) {
  for (const SigmaCase &c : SIGMA_CASES) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(lower(c.in), c.lower);
  }
}

} // namespace
