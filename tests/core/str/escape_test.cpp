// The escapes of whole strings: their text, and their characters taken
// from either end or from both.
#include "core/src/str/escape.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/fmt_render.h"

namespace {

namespace fmt = velk::core::fmt;
namespace str = velk::core::str;

// Escapes are checked in two ways: rendered through `Display` and compared as UTF-8 text, or
// drained one character at a time and compared as code points. `code_points` turns the expected
// text into the second form, and `escape` drains one kind of escape from a chosen end. The last
// test combines both, taking from the two ends of one iterator and then rendering what remains.
TEST(StrEscape, DebugEscapesExtendersOnlyAtTheStart) {
  EXPECT_EQ(velk_test::render<fmt::Display>(str::escape_debug("\xCC\x81"
                                                              "e\xCC\x81")),
            "\\u{301}e\xCC\x81");
  EXPECT_EQ(velk_test::render<fmt::Display>(str::escape_debug("'\"\t\\")),
            "\\'\\\"\\t\\\\");
  EXPECT_EQ(velk_test::render<fmt::Display>(str::escape_debug("\xE2\x80\x8B")),
            "\\u{200b}");
}

TEST(StrEscape, DefaultAndUnicode) {
  EXPECT_EQ(velk_test::render<fmt::Display>(str::escape_default("a\xC3\xA9\n")),
            "a\\u{e9}\\n");
  EXPECT_EQ(velk_test::render<fmt::Display>(str::escape_unicode("a\xC3\xA9")),
            "\\u{61}\\u{e9}");
}

// The code points of UTF-8 text.
std::u32string code_points(velk::Str s) {
  std::u32string out;
  for (velk::core::str::Chars it = s.chars(); auto c = it.next();)
    out += static_cast<char32_t>(c->to_u32());
  return out;
}

// With `back` set the characters come out last first and are not put back in order; the caller
// reverses its expectation.
std::u32string escape(const char *kind, velk::Str s, bool back) {
  // The parameter is `auto` so that one loop serves whatever type each escape function returns.
  auto take = [back](auto e) {
    std::u32string out;
    while (auto c = back ? e.next_back() : e.next())
      out += static_cast<char32_t>(c->to_u32());
    return out;
  };
  std::string k = kind;
  if (k == "debug")
    return take(str::escape_debug(s));
  if (k == "default")
    return take(str::escape_default(s));
  return take(str::escape_unicode(s));
}

struct EscapeCase {
  const char *kind;
  const char *input;
  const char *escaped;
};

const EscapeCase ESCAPE_CASES[] = {
    // The first extender is escaped even when reached from the back last.
    {"debug",
     "\xCC\x81"
     "e\xCC\x81",
     "\\u{301}e\xCC\x81"},
    {"debug", "\xCC\x81", "\\u{301}"},
    {"debug", "a\xC3\xA9\xE2\x80\x8B\n\"", "a\xC3\xA9\\u{200b}\\n\\\""},
    {"debug", "", ""},
    {"default", "\t'\xC3\xA9~", "\\t\\'\\u{e9}~"},
    {"unicode", "a\xF0\x9F\x98\x80", "\\u{61}\\u{1f600}"},
};

TEST(StrEscape, CharactersComeFromEitherEnd) {
  for (const EscapeCase &c : ESCAPE_CASES) {
    SCOPED_TRACE(std::string(c.kind) + " of \"" + c.input + "\"");
    std::u32string expected = code_points(velk::Str(c.escaped));
    EXPECT_EQ(escape(c.kind, velk::Str(c.input), false), expected);
    // Reversing code points keeps a character such as U+00E9 whole, where reversing its UTF-8
    // bytes would break it.
    std::u32string reversed(expected.rbegin(), expected.rend());
    EXPECT_EQ(escape(c.kind, velk::Str(c.input), true), reversed);
  }
}

TEST(StrEscape, BothEndsMeetAndDisplayWritesWhatIsLeft) {
  // Every split of "\u{301}e\u{301}x"'s debug escape between the two ends:
  // the front's characters, then the back's, make the whole, and Display
  // writes the middle.
  const velk::Str input = "\xCC\x81"
                          "e\xCC\x81x";
  const std::u32string whole = code_points("\\u{301}e\xCC\x81x");
  for (size_t from_front = 0; from_front <= whole.size(); ++from_front) {
    for (size_t from_back = 0; from_front + from_back <= whole.size();
         ++from_back) {
      SCOPED_TRACE(testing::Message() << from_front << " from the front, "
                                      << from_back << " from the back");
      // Each split starts from a fresh iterator, since taking characters uses it up.
      str::EscapeDebug e = str::escape_debug(input);
      std::u32string front, back;
      // The back is drained first, so the front is read from an iterator already shortened at its
      // other end. Characters arrive last first, and inserting at the beginning restores text
      // order.
      for (size_t i = 0; i < from_back; ++i)
        back.insert(back.begin(),
                    static_cast<char32_t>(e.next_back()->to_u32()));
      for (size_t i = 0; i < from_front; ++i)
        front += static_cast<char32_t>(e.next()->to_u32());
      EXPECT_EQ(front, whole.substr(0, from_front));
      EXPECT_EQ(back, whole.substr(whole.size() - from_back));
      std::string middle = velk_test::render<fmt::Display>(e);
      EXPECT_EQ(
          code_points(velk::Str(middle.data(), middle.size())),
          whole.substr(from_front, whole.size() - from_front - from_back));
      // Exhausted from both ends at once.
      if (from_front + from_back == whole.size()) {
        // Neither end may hand out a character that the other has already taken.
        EXPECT_TRUE(e.next().is_none());
        EXPECT_TRUE(e.next_back().is_none());
      }
    }
  }
}

} // namespace
