// WTF-8: surrogates kept from 16-bit units, pairs combined, the renderings
// and the conversions back to strings.
#include "alloc/src/wtf8.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fmt_render.h"

namespace {

namespace fmt = velk::core::fmt;
using velk::Slice;
using velk::u16;
using velk::alloc::wtf8::Wtf8Buf;
using velk::core::wtf8::CodePoint;

// Copies by length and checks nothing, so the encoded bytes of a lone surrogate reach the
// comparison as they are.
std::string bytes(velk::core::wtf8::Wtf8 w) {
  return std::string(reinterpret_cast<const char *>(w.as_bytes().as_ptr()),
                     w.len());
}
std::string text(velk::Str s) { return std::string(s.as_ptr(), s.len()); }

// The slice only borrows from `units`, which as a by-value parameter lives until from_wide has
// returned.
Wtf8Buf wide(std::vector<u16> units) {
  return Wtf8Buf::from_wide(Slice<const u16>(units.data(), units.size()));
}

struct WideCase {
  std::vector<u16> units;
  std::string wtf8;
  std::string debug;
  std::string lossy;
};

// A high surrogate followed by a low one combines: D83D DE00 gives 10000 + (3D << 10) + 200 =
// 1F600 in hex, four bytes. The same kinds in the order low, high do not pair, so DC00 D800 stays
// as two sequences of three bytes.
const WideCase WIDE_CASES[] = {
    {{'a', 0xE9}, "a\xC3\xA9", "\"a\xC3\xA9\"", "a\xC3\xA9"},
    {{0xD83D, 0xDE00},
     "\xF0\x9F\x98\x80",
     "\"\xF0\x9F\x98\x80\"",
     "\xF0\x9F\x98\x80"},
    {{0xD800}, "\xED\xA0\x80", "\"\\u{d800}\"", "\xEF\xBF\xBD"},
    {{'x', 0xDFFF, '"'},
     "x\xED\xBF\xBF\"",
     "\"x\\u{dfff}\\\"\"",
     "x\xEF\xBF\xBD\""},
    {{0xDC00, 0xD800},
     "\xED\xB0\x80\xED\xA0\x80",
     "\"\\u{dc00}\\u{d800}\"",
     "\xEF\xBF\xBD\xEF\xBF\xBD"},
    // U+D7FB is an ordinary character with lead byte ED.
    {{0xD7FB, '\n'}, "\xED\x9F\xBB\n", "\"\xED\x9F\xBB\\n\"", "\xED\x9F\xBB\n"},
};

TEST(Wtf8, FromWideKeepsUnpairedSurrogates) {
  for (const WideCase &c : WIDE_CASES) {
    SCOPED_TRACE(c.debug);
    Wtf8Buf b = wide(c.units);
    EXPECT_EQ(bytes(b.as_slice()), c.wtf8);
    EXPECT_EQ(velk_test::render<fmt::Debug>(b.as_slice()), c.debug);
    EXPECT_EQ(text(velk::alloc::wtf8::to_string_lossy(b.as_slice()).as_str()),
              c.lossy);
    // The lossy form differs from the WTF-8 bytes exactly when a surrogate was replaced, so
    // equality of the two columns tells whether the row is valid UTF-8 and should convert to a
    // string.
    bool plain = c.wtf8 == c.lossy;
    EXPECT_EQ(b.as_slice().as_str().is_some(), plain);
    auto s = std::move(b).into_string();
    ASSERT_EQ(s.is_ok(), plain);
    if (!plain) {
      // The buffer comes back unchanged, and the lossy form keeps its length.
      Wtf8Buf back = std::move(s).take_error();
      EXPECT_EQ(bytes(back.as_slice()), c.wtf8);
      velk::String lossy = std::move(back).into_string_lossy();
      EXPECT_EQ(text(lossy.as_str()), c.lossy);
      // An encoded surrogate and U+FFFD both take three bytes, so each replacement fits in place:
      // x, DFFF and a quote are 1 + 3 + 1 = 5 bytes before and after.
      EXPECT_EQ(lossy.len(), c.wtf8.size());
    }
  }
}

// The second push has to look back at the end of the buffer: the three bytes ED A0 BD of the high
// surrogate give way to the four bytes of U+1F600, instead of three more being appended.
TEST(Wtf8, PushingAHighThenALowSurrogateMakesOneCharacter) {
  Wtf8Buf b;
  b.push(*CodePoint::from_u32(0xD83D));
  EXPECT_EQ(bytes(b.as_slice()), "\xED\xA0\xBD");
  b.push(*CodePoint::from_u32(0xDE00));
  EXPECT_EQ(bytes(b.as_slice()), "\xF0\x9F\x98\x80");
  b.push(*CodePoint::from_u32(0xDE00)); // no high surrogate before it now
  EXPECT_EQ(bytes(b.as_slice()), "\xF0\x9F\x98\x80\xED\xB8\x80");
  // 0x10FFFF is the last code point, so this is the first value refused.
  EXPECT_TRUE(CodePoint::from_u32(0x110000).is_none());
}

TEST(Wtf8, DisplayPadsOnlyWithoutSurrogates) {
  Wtf8Buf plain = Wtf8Buf::from_str("ab");
  EXPECT_EQ(velk_test::render<"{:>4}">(plain.as_slice()), "  ab");
  // Three code points in a width of 6 would call for three spaces; the expected text has none,
  // only the replacement character.
  Wtf8Buf sur = wide({'a', 0xD800, 'b'});
  // The literal is split because 'b' is a hex digit and would otherwise be read as part of the
  // \xBD escape.
  EXPECT_EQ(velk_test::render<"{:>6}">(sur.as_slice()), "a\xEF\xBF\xBD"
                                                        "b");
}

} // namespace
