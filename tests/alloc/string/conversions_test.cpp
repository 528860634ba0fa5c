// Strings from bytes and from UTF-16: the checked conversion that returns
// the buffer, the lossy ones (borrowed when nothing changes) and the three
// UTF-16 byte orders.
#include "alloc/src/borrow.h"
#include "alloc/src/string.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/byte_text.h"
#include "tests/support/fmt_render.h"
#include "tests/support/utf8_reference.h"

namespace {

using velk::Slice;
using velk::String;
using velk::u16;
using velk::u8;
namespace fmt = velk::core::fmt;

// A Str carries its length and need not end in a NUL, so the length is passed along with the
// pointer.
std::string text(velk::Str s) { return std::string(s.as_ptr(), s.len()); }
using velk_test::bytes_of;
// from_utf8 and from_utf8_lossy_owned take a Vec<u8>, while from_utf8_lossy reads through a view.
velk::Vec<u8> vec_of(const std::string &s) {
  return velk::Vec<u8>::from_slice(bytes_of(s));
}

struct LossyCase {
  std::string input;
  std::string expected;
};

// An incomplete but so far valid prefix counts as one error, so F0 9F 98 gives one U+FFFD. ED
// allows only 80 to 9F as its second byte, so in ED A0 80 each of the three bytes is replaced
// separately. In E2 82 28 the prefix E2 82 is replaced and the "(" that broke it is kept.
const LossyCase LOSSY_CASES[] = {
    {"", ""},
    {"plain", "plain"},
    {"a\xFF"
     "b",
     "a\xEF\xBF\xBD"
     "b"},
    {"\xF0\x9F\x98", "\xEF\xBF\xBD"},                         // truncated
    {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // surrogate
    {"\xE2\x82\x28", "\xEF\xBF\xBD("},
    {"\xC0\x80x", "\xEF\xBF\xBD\xEF\xBF\xBDx"},
    {"x\xF0\x9F\x98\x80\xF0", "x\xF0\x9F\x98\x80\xEF\xBF\xBD"},
};

TEST(FromUtf8Lossy, EachInvalidSequenceBecomesOneReplacement) {
  for (const LossyCase &c : LOSSY_CASES) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    velk::CowStr s = String::from_utf8_lossy(bytes_of(c.input));
    EXPECT_EQ(text(s.as_str()), c.expected);
    // No input row contains U+FFFD itself, so input and expected text are equal exactly when the
    // input was valid UTF-8, which is when a borrow is due.
    EXPECT_EQ(s.is_borrowed(), c.input == c.expected);
    // Equal pointers show that nothing was copied. An empty input has no bytes to share, so its
    // pointer is not compared.
    if (s.is_borrowed() && !c.input.empty()) {
      EXPECT_EQ(s.as_str().as_ptr(), c.input.data());
    }
    String owned = String::from_utf8_lossy_owned(vec_of(c.input));
    EXPECT_EQ(text(owned.as_str()), c.expected);
  }
}

TEST(FromUtf8Lossy, MatchesTheReferenceOnRandomBytes) {
  const uint32_t seed = 424242;
  std::mt19937 rng(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  // Mostly lead bytes and the continuation bytes near their limits, so that nearly right sequences
  // are common: E0 A0 may go on but E0 9F may not, and ED is the reverse.
  const uint8_t alphabet[] = {'a',  0x80, 0xBF, 0xC2, 0xE0, 0xE2, 0xED,
                              0xF0, 0xF4, 0x9F, 0xA0, 0xFF, 0x82};
  for (int round = 0; round < 2000; ++round) {
    // Lengths run from 0 to 23, which covers the empty input and often cuts a sequence short at
    // the end.
    std::string in(rng() % 24, '\0');
    for (char &ch : in)
      ch = static_cast<char>(alphabet[rng() % sizeof alphabet]);
    velk::CowStr s = String::from_utf8_lossy(bytes_of(in));
    ASSERT_EQ(text(s.as_str()),
              velk_test::utf8_ref::lossy(
                  reinterpret_cast<const uint8_t *>(in.data()), in.size()))
        << testing::PrintToString(in);
  }
}

TEST(FromUtf8, ReturnsTheBufferWithTheError) {
  auto ok = String::from_utf8(vec_of("h\xC3\xA9"));
  ASSERT_TRUE(ok.is_ok());
  EXPECT_EQ(text(ok.value_ref().as_str()), "h\xC3\xA9");

  // E2 82 starts a three-byte character that the input ends before finishing. The error therefore
  // has no length, and valid_up_to is 2, the count of good bytes before it.
  auto bad = String::from_utf8(vec_of("ab\xE2\x82"));
  ASSERT_TRUE(bad.is_err());
  velk::alloc::string::FromUtf8Error e = std::move(bad).take_error();
  EXPECT_EQ(e.utf8_error().valid_up_to, 2u);
  EXPECT_TRUE(e.utf8_error().error_len.is_none());
  EXPECT_EQ(e.as_bytes().len(), 4u);
  EXPECT_EQ(velk_test::render<fmt::Display>(e),
            "incomplete utf-8 byte sequence from index 2");
  // This consumes the error along with its buffer, so it has to come after the checks that read e.
  String lossy = std::move(e).into_utf8_lossy();
  EXPECT_EQ(text(lossy.as_str()), "ab\xEF\xBF\xBD");
}

// Shifts split each unit the same way on any host: 0x20AC becomes AC 20 here and 20 AC in
// be_bytes.
std::vector<u8> le_bytes(const std::vector<u16> &units) {
  std::vector<u8> out;
  for (u16 u : units) {
    out.push_back(static_cast<u8>(u));
    out.push_back(static_cast<u8>(u >> 8));
  }
  return out;
}
std::vector<u8> be_bytes(const std::vector<u16> &units) {
  std::vector<u8> out;
  for (u16 u : units) {
    out.push_back(static_cast<u8>(u >> 8));
    out.push_back(static_cast<u8>(u));
  }
  return out;
}

// For a valid row, lossy is also the text expected from the strict conversions.
struct Utf16Case {
  std::vector<u16> units;
  bool valid;
  std::string lossy;
};

// The pair D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = U+1F600. In the last row the first D83D
// is alone, and the decoder must replace only that unit, leaving the second D83D free to pair with
// DE00.
const Utf16Case UTF16_CASES[] = {
    {{}, true, ""},
    {{'h', 0xE9, 0x20AC}, true, "h\xC3\xA9\xE2\x82\xAC"},
    {{0xD83D, 0xDE00}, true, "\xF0\x9F\x98\x80"},
    {{0xD83D}, false, "\xEF\xBF\xBD"},
    {{0xDE00, 'a'},
     false,
     "\xEF\xBF\xBD"
     "a"},
    {{0xD83D, 'a', 0xDE00},
     false,
     "\xEF\xBF\xBD"
     "a\xEF\xBF\xBD"},
    {{0xD83D, 0xD83D, 0xDE00}, false, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
};

TEST(FromUtf16, DecodesInEveryByteOrder) {
  for (const Utf16Case &c : UTF16_CASES) {
    SCOPED_TRACE(c.lossy);
    Slice<const u16> units(c.units.data(), c.units.size());
    std::vector<u8> le = le_bytes(c.units), be = be_bytes(c.units);
    Slice<const u8> les(le.data(), le.size()), bes(be.data(), be.size());
    auto native = String::from_utf16(units);
    auto little = String::from_utf16le(les);
    auto big = String::from_utf16be(bes);
    EXPECT_EQ(native.is_ok(), c.valid);
    EXPECT_EQ(little.is_ok(), c.valid);
    EXPECT_EQ(big.is_ok(), c.valid);
    // Rows that are not valid hold an error and have no value to read.
    if (c.valid) {
      EXPECT_EQ(text(native.value_ref().as_str()), c.lossy);
      EXPECT_EQ(text(little.value_ref().as_str()), c.lossy);
      EXPECT_EQ(text(big.value_ref().as_str()), c.lossy);
    }
    EXPECT_EQ(text(String::from_utf16_lossy(units).as_str()), c.lossy);
    EXPECT_EQ(text(String::from_utf16le_lossy(les).as_str()), c.lossy);
    EXPECT_EQ(text(String::from_utf16be_lossy(bes).as_str()), c.lossy);
  }
}

// Three bytes make one whole unit and a leftover byte. The strict forms reject the input, while
// the lossy ones decode the unit, 0x0061 or 0x6100 by byte order, and turn the leftover into one
// U+FFFD.
TEST(FromUtf16, AnOddByteCountFails) {
  const u8 three[] = {'a', 0, 'b'};
  Slice<const u8> s(three, 3);
  EXPECT_TRUE(String::from_utf16le(s).is_err());
  EXPECT_TRUE(String::from_utf16be(s).is_err());
  EXPECT_EQ(text(String::from_utf16le_lossy(s).as_str()), "a\xEF\xBF\xBD");
  EXPECT_EQ(text(String::from_utf16be_lossy(s).as_str()),
            "\xE6\x84\x80\xEF\xBF\xBD"); // U+6100, then the odd byte
  EXPECT_EQ(
      velk_test::render<fmt::Display>(String::from_utf16le(s).error_ref()),
      "invalid utf-16: lone surrogate found");
}

// Characters of four, two and one bytes come off the back in turn, so each pop has to find the
// start of a different length of sequence.
TEST(String, PopDecodesTheLastCharacter) {
  String s = String::from("a\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(s.pop()->to_u32(), 0x1F600u);
  EXPECT_EQ(s.pop()->to_u32(), 0xE9u);
  EXPECT_EQ(s.pop()->to_u32(), u'a');
  EXPECT_TRUE(s.pop().is_none());
}

} // namespace
