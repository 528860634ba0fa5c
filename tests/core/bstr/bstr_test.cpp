// The renderings of byte strings that may not be UTF-8: the lossy Debug of
// OS strings and paths, and ByteStr's Debug and Display.
#include "core/src/bstr.h"
#include "core/src/str/lossy.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/fmt_render.h"

namespace {

namespace fmt = velk::core::fmt;
using velk::Slice;
using velk::u8;
using velk::core::bstr::ByteStr;

// The result points into the argument's own storage, so the string has to outlive it. Taking the
// length from size() keeps an embedded NUL in view.
Slice<const u8> bytes(const std::string &s) {
  return Slice<const u8>(reinterpret_cast<const u8 *>(s.data()), s.size());
}

struct DebugCase {
  std::string in;
  std::string lossy_debug;
  std::string bstr_debug;
};

const DebugCase DEBUG_CASES[] = {
    {"a\xFF\"", "\"a\\xFF\\\"\"", "\"a\\xff\\\"\""},
    {std::string("\0\t'", 3), "\"\\0\\t\\'\"", "\"\\0\\t\\'\""},
    {"\x7F\xC3\xA9\xCC\x81", "\"\\u{7f}\xC3\xA9\\u{301}\"",
     "\"\\x7f\xC3\xA9\\u{301}\""},
    {"\xED\xA0\x80", "\"\\xED\\xA0\\x80\"", "\"\\xed\\xa0\\x80\""},
    {"\xF0\x9F\x98", "\"\\xF0\\x9F\\x98\"", "\"\\xf0\\x9f\\x98\""},
    {"\xE2\x80\x8B", "\"\\u{200b}\"", "\"\\u{200b}\""},
};

TEST(ByteStringDebug, EscapesValidRunsAndShowsInvalidBytes) {
  for (const DebugCase &c : DEBUG_CASES) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(velk_test::render<fmt::Debug>(
                  velk::core::str::lossy::Debug{bytes(c.in)}),
              c.lossy_debug);
    EXPECT_EQ(velk_test::render<fmt::Debug>(ByteStr(bytes(c.in))),
              c.bstr_debug);
  }
}

TEST(ByteStrDisplay, ReplacesInvalidSequencesAndPadsOnlyWhenAligned) {
  // The literal is split because a hex escape swallows every hex digit after it, and b is one.
  std::string in = "a\xFF"
                   "b\xE2\x82";
  ByteStr s(bytes(in));
  const std::string lossy = "a\xEF\xBF\xBD"
                            "b\xEF\xBF\xBD";
  EXPECT_EQ(velk_test::render<"{}">(s), lossy);
  // A width alone does not pad.
  EXPECT_EQ(velk_test::render<"{:8}">(s), lossy);
  // Four characters: a, U+FFFD, b, U+FFFD.
  EXPECT_EQ(velk_test::render<"{:<8}">(s), lossy + "    ");
  EXPECT_EQ(velk_test::render<"{:>8}">(s), "    " + lossy);
  // 9 - 4 leaves five fill characters; the odd one goes to the right, so two and three.
  EXPECT_EQ(velk_test::render<"{:*^9}">(s), "**" + lossy + "***");
  // A width below the four characters neither pads nor cuts.
  EXPECT_EQ(velk_test::render<"{:^2}">(s), lossy);
}

} // namespace
