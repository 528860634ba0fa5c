// String: appending text and characters, popping and truncating on character
// boundaries, and its growth.
#include "alloc/src/string.h"

#include <compare>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace {

using velk::String;

// The length is passed explicitly, so a NUL inside the string survives the copy instead of ending
// it.
std::string text(const String &s) {
  return std::string(s.as_str().as_ptr(), s.len());
}

struct CharCase {
  velk::Char c;
  const char *utf8; // what a UTF-8 string literal encodes it as
};

// The values sit on both sides of each change in encoded length: U+007F takes one byte and U+0080
// two, U+07FF two and U+0800 three, U+FFFF three and U+10000 four.
const CharCase CHAR_CASES[] = {
    {U'\0', "\0"},
    {U'A', "A"},
    {U'\x7F', "\x7F"},
    {U'\u0080', "\u0080"},
    {U'\u00E9', "\u00E9"},
    {U'\u07FF', "\u07FF"},
    {U'\u0800', "\u0800"},
    {U'\uD7FF', "\uD7FF"}, // the last scalar value below the surrogates
    {U'\uE000', "\uE000"}, // the first above them
    {U'\uFFFD', "\uFFFD"},
    {U'\uFFFF', "\uFFFF"},
    {U'\U00010000', "\U00010000"},
    {U'\U0001F600', "\U0001F600"},
    {U'\U0010FFFF', "\U0010FFFF"},
};

TEST(String, PushEncodesAndPopDecodesUtf8) {
  for (const CharCase &c : CHAR_CASES) {
    SCOPED_TRACE(testing::Message() << std::hex << static_cast<uint32_t>(c.c));
    // Building a std::string from a bare pointer stops at the first NUL, which would make the
    // U+0000 case expect no bytes at all, so its one byte is spelled out.
    std::string expected =
        c.c == U'\0' ? std::string(1, '\0') : std::string(c.utf8);
    // The leading "x" shows that push appends after existing text and that pop takes off one whole
    // character and nothing before it.
    String s = String::from("x");
    s.push(c.c);
    EXPECT_EQ(text(s), "x" + expected);
    velk::Option<velk::Char> back = s.pop();
    ASSERT_TRUE(back.is_some());
    EXPECT_EQ(static_cast<uint32_t>(*back), static_cast<uint32_t>(c.c));
    EXPECT_EQ(text(s), "x");
  }
  String empty;
  EXPECT_TRUE(empty.pop().is_none());
}

TEST(String, PushStrAppendsAndGrows) {
  // The pieces add 26 bytes a round. "ab" still fits the capacity of 4, "cde" brings the length to
  // 5 and forces the first growth, and four rounds end at 104 bytes.
  String s = String::with_capacity(4);
  EXPECT_EQ(s.capacity(), 4u);
  std::string oracle;
  const char *pieces[] = {"", "ab", "cde", "\u00E9\u4E2D", "0123456789abcdef"};
  for (int round = 0; round < 4; ++round) {
    for (const char *p : pieces) {
      s.push_str(velk::Str(p));
      oracle += p;
      ASSERT_EQ(text(s), oracle);
      ASSERT_GE(s.capacity(), s.len());
    }
  }
  String copy = s.clone();
  EXPECT_TRUE(copy == s);
  EXPECT_TRUE(copy == velk::Str(oracle.c_str(), oracle.size()));
  // A clone is sized to its text and does not inherit the spare capacity of its source.
  EXPECT_EQ(copy.capacity(), copy.len());
}

TEST(String, TruncateKeepsWholeCharacters) {
  String s = String::from("a\u00E9\u4E2D\U0001F600"); // 1 + 2 + 3 + 4 bytes
  s.truncate(100);                                    // past the end: unchanged
  EXPECT_EQ(s.len(), 10u);
  // Characters start at 0, 1, 3 and 6; the end of the string, 10, counts as a boundary too, while
  // 11 lies past it and does not.
  for (velk::usize i : {0, 1, 3, 6, 10})
    EXPECT_TRUE(s.is_char_boundary(i)) << i;
  for (velk::usize i : {2, 4, 5, 7, 8, 9, 11})
    EXPECT_FALSE(s.is_char_boundary(i)) << i;
  s.truncate(6);
  EXPECT_EQ(text(s), "a\u00E9\u4E2D");
  s.truncate(1);
  EXPECT_EQ(text(s), "a");
}

TEST(String, BytesRoundTrip) {
  String s = String::from("hello");
  // Taking the bytes leaves the source string empty but still usable.
  velk::Vec<velk::u8> bytes = s.into_bytes();
  EXPECT_EQ(s.len(), 0u);
  EXPECT_EQ(bytes.len(), 5u);
  bytes.push('!');
  String back =
      String::from_utf8_unchecked(static_cast<velk::Vec<velk::u8> &&>(bytes));
  EXPECT_EQ(text(back), "hello!");
  back.clear();
  EXPECT_TRUE(back.is_empty());
  // clear drops the text but keeps the buffer; only shrink_to_fit gives it back, down to zero for
  // an empty string.
  EXPECT_GE(back.capacity(), 6u);
  back.shrink_to_fit();
  EXPECT_EQ(back.capacity(), 0u);
}

TEST(String, OrdersByteWiseAsItsText) {
  using namespace std::string_view_literals;
  struct OrderCase {
    std::string_view a;
    std::string_view b;
    int sign; // of a <=> b
  };
  // Bytes must compare as unsigned: 0xC3 is above 'z' (0x7A), but as a signed char it would be
  // negative and sort first. The sv suffix keeps the bytes after an embedded NUL.
  const OrderCase ORDER_CASES[] = {
      {""sv, ""sv, 0},
      {""sv, "a"sv, -1},
      {"ab"sv, "a"sv, 1},
      {"abc"sv, "abd"sv, -1},
      {"b"sv, "abc"sv, 1},
      {"\xC3\xA9"sv, "z"sv, 1}, // bytes, not code points
      {"same"sv, "same"sv, 0},
      {"a\0b"sv, "a\0a"sv, 1}, // past a NUL
  };
  auto sign = [](std::strong_ordering o) { return o < 0 ? -1 : o > 0 ? 1 : 0; };
  for (const OrderCase &c : ORDER_CASES) {
    SCOPED_TRACE(testing::Message() << '"' << c.a << "\" <=> \"" << c.b << '"');
    velk::Str sa(c.a.data(), c.a.size()), sb(c.b.data(), c.b.size());
    String a = String::from(sa), b = String::from(sb);
    EXPECT_EQ(sign(a <=> b), c.sign);
    EXPECT_EQ(sign(a <=> sb), c.sign);
    EXPECT_EQ(a < b, c.sign < 0);
    EXPECT_EQ(a >= b, c.sign >= 0);
  }
}

} // namespace

#include "tests/support/child_process.h"

#include <csignal>
#include <gmock/gmock.h>

namespace {

TEST(String, TruncateInsideACharacterPanics) {
  // The child's string is 3 bytes long and it truncates to 2, between the two bytes of U+00E9. If
  // truncate returned, the child would exit with 3 and not die by SIGABRT.
  velk_test::ChildResult r =
      velk_test::run_child("alloc_string_truncate_panic");
  EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
  EXPECT_THAT(r.stderr_text,
              testing::HasSubstr(
                  ":\nassertion failed: self.is_char_boundary(new_len)\n"));
}

} // namespace

#include "tests/support/panic_report.h"

namespace {

// The values around the scalar ranges that are not characters.
constexpr velk_test::PanicCase PUSH_INVALID[] = {
    {"D800", "`String::push` of a value that is not a Unicode scalar value"},
    {"DFFF", "`String::push` of a value that is not a Unicode scalar value"},
    {"110000", "`String::push` of a value that is not a Unicode scalar value"},
    {"FFFFFFFF",
     "`String::push` of a value that is not a Unicode scalar value"},
};

TEST(String, PushOfANonScalarValuePanics) {
  // Each first string is passed to the child, which parses it as hexadecimal. D800 and DFFF are
  // the ends of the surrogate range, and 110000 is one past the last scalar value.
  velk_test::expect_each_run_panics("alloc_string_push_invalid", PUSH_INVALID);
}

} // namespace
