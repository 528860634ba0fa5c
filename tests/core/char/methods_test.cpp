// The Unicode operations of characters: case-mapping iterators, the three
// character escapes and the character and string Debug forms.
#include "core/src/char/methods.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/src/fmt/text.h"
#include "tests/support/fmt_render.h"

namespace {

namespace char_ = velk::core::char_;
namespace fmt = velk::core::fmt;
using velk::Char;
using velk_test::render;

// The loop ends on an empty Option, not on a zero character, so U+0000 is collected like any
// other.
template <class It> std::u32string drain(It it) {
  std::u32string out;
  while (velk::Option<Char> c = it.next())
    out += static_cast<char32_t>(c->to_u32());
  return out;
}
// Each character goes to the front, so the result reads forwards and can be compared with the same
// expected string as drain's.
template <class It> std::u32string drain_back(It it) {
  std::u32string out;
  while (velk::Option<Char> c = it.next_back())
    out.insert(out.begin(), static_cast<char32_t>(c->to_u32()));
  return out;
}

struct CaseCase {
  Char c;
  std::u32string lower;
  std::u32string upper;
};

// The NUL row builds its strings by count, because a conversion from the literal U"\0" would stop
// at the NUL and give an empty string.
const CaseCase CASE_CASES[] = {
    {U'A', U"a", U"A"},
    {U'z', U"z", U"Z"},
    {U'1', U"1", U"1"},
    {U'\0', std::u32string(1, U'\0'), std::u32string(1, U'\0')},
    {U'\u0130', U"i\u0307", U"\u0130"}, // dotted capital I
    {U'\u00DF', U"\u00DF", U"SS"},      // sharp s
    {U'\uFB03', U"\uFB03", U"FFI"},     // ffi ligature
    {U'\u0149', U"\u0149", U"\u02BCN"}, // n preceded by apostrophe
    {U'\u0390', U"\u0390", U"\u0399\u0308\u0301"},
    {U'\u03A3', U"\u03C3", U"\u03A3"}, // sigma: no context here
    {U'\u01C5', U"\u01C6", U"\u01C4"}, // title-case digraph
    {U'\U0001E900', U"\U0001E922", U"\U0001E900"},
};

TEST(CaseMapping, MapsToOneToThreeCharacters) {
  for (const CaseCase &c : CASE_CASES) {
    SCOPED_TRACE(testing::Message() << std::hex << c.c.to_u32());
    EXPECT_EQ(drain(char_::to_lowercase(c.c)), c.lower);
    EXPECT_EQ(drain(char_::to_uppercase(c.c)), c.upper);
    EXPECT_EQ(drain_back(char_::to_uppercase(c.c)), c.upper);
    // len() counts characters, and a u32string has one element for each, so the sizes compare
    // directly.
    EXPECT_EQ(char_::to_uppercase(c.c).len(), c.upper.size());
  }
}

TEST(CaseMapping, IteratesFromBothEndsAndSkips) {
  char_::ToUppercase it = char_::to_uppercase(U'\uFB03'); // "FFI"
  // Counting does not use the iterator up: the calls below still find all three characters.
  EXPECT_EQ(it.count(), 3u);
  EXPECT_EQ(it.next_back()->to_u32(), char32_t{U'I'});
  EXPECT_EQ(it.next()->to_u32(), char32_t{U'F'});
  EXPECT_EQ(it.len(), 1u);
  EXPECT_EQ(it.next()->to_u32(), char32_t{U'F'});
  EXPECT_TRUE(it.next().is_none());
  EXPECT_TRUE(it.next_back().is_none());

  EXPECT_EQ(char_::to_uppercase(U'\uFB03').last()->to_u32(), char32_t{U'I'});
  // nth counts from zero: index 2 is the third and last character, and index 3 is past the end.
  EXPECT_EQ(char_::to_uppercase(U'\uFB03').nth(2)->to_u32(), char32_t{U'I'});
  EXPECT_TRUE(char_::to_uppercase(U'\uFB03').nth(3).is_none());
  // The mapping is U+0399 U+0308 U+0301, so one step in from the back is U+0308.
  EXPECT_EQ(char_::to_uppercase(U'\u0390').nth_back(1)->to_u32(),
            char32_t{U'\u0308'});
  EXPECT_EQ(render<fmt::Display>(char_::to_uppercase(U'\u00DF')), "SS");
  EXPECT_EQ(render<fmt::Display>(char_::to_lowercase(U'\u0130')), "i\xCC\x87");
}

struct EscapeCase {
  Char c;
  const char *debug;
  const char *def;
};

// The two escapes part at NUL, short in the debug form, and at printable characters outside ASCII,
// which only the debug form keeps. U+33479 and U+3347A are neighbours on either side of the edge
// between printable and not.
const EscapeCase ESCAPE_CASES[] = {
    {U'\0', "\\0", "\\u{0}"},
    {U'\t', "\\t", "\\t"},
    {U'\n', "\\n", "\\n"},
    {U'\r', "\\r", "\\r"},
    {U'\\', "\\\\", "\\\\"},
    {U'"', "\\\"", "\\\""},
    {U'\'', "\\'", "\\'"},
    {U'a', "a", "a"},
    {U'~', "~", "~"},
    {U'\x7F', "\\u{7f}", "\\u{7f}"},
    {U'\u0301', "\\u{301}", "\\u{301}"},   // combining acute: extender
    {U'\u00E9', "\xC3\xA9", "\\u{e9}"},    // printable
    {U'\u200B', "\\u{200b}", "\\u{200b}"}, // format character
    {U'\u00A0', "\\u{a0}", "\\u{a0}"},     // no-break space, Zs
    {U'\U00033479', "\xF0\xB3\x91\xB9", "\\u{33479}"},
    {U'\U0003347A', "\\u{3347a}", "\\u{3347a}"},
    {U'\U0010FFFF', "\\u{10ffff}", "\\u{10ffff}"},
};

TEST(CharEscape, DebugAndDefaultEscapes) {
  for (const EscapeCase &c : ESCAPE_CASES) {
    SCOPED_TRACE(testing::Message() << std::hex << c.c.to_u32());
    EXPECT_EQ(render<fmt::Display>(char_::escape_debug(c.c)), c.debug);
    EXPECT_EQ(render<fmt::Display>(char_::escape_default(c.c)), c.def);
  }
}

TEST(CharEscape, OptionsTurnEscapesOff) {
  // All three options are off, so the order of the initialisers has no bearing here.
  const char_::EscapeDebugExtArgs none{false, false, false};
  EXPECT_EQ(render<fmt::Display>(char_::escape_debug_ext(U'"', none)), "\"");
  EXPECT_EQ(render<fmt::Display>(char_::escape_debug_ext(U'\'', none)), "'");
  // A printable extender is then the character itself.
  EXPECT_EQ(render<fmt::Display>(char_::escape_debug_ext(U'\u0301', none)),
            "\xCC\x81");
  // Not printable: escaped whatever the options.
  EXPECT_EQ(render<fmt::Display>(char_::escape_debug_ext(U'\u200B', none)),
            "\\u{200b}");
}

TEST(CharEscape, UnicodeEscapeAndIteration) {
  EXPECT_EQ(render<fmt::Display>(char_::escape_unicode(U'a')), "\\u{61}");
  EXPECT_EQ(render<fmt::Display>(char_::escape_unicode(U'\0')), "\\u{0}");
  // The iterator yields the escape's own characters, backslash and braces included, so U+00E9
  // gives six: \, u, {, e, 9 and }.
  EXPECT_EQ(drain(char_::escape_unicode(U'\u00E9')), U"\\u{e9}");
  EXPECT_EQ(drain_back(char_::escape_unicode(U'\u00E9')), U"\\u{e9}");
  // A printable character is its own escape, so the iterator holds one item.
  char_::EscapeDebug plain = char_::escape_debug(U'\u00E9');
  EXPECT_EQ(plain.len(), 1u);
  EXPECT_EQ(plain.next()->to_u32(), char32_t{U'\u00E9'});
  EXPECT_TRUE(plain.next().is_none());
  // Display renders what the iterator has left, which is nothing after the one character was
  // taken.
  EXPECT_EQ(render<fmt::Display>(plain), "");
}

TEST(DebugForms, CharactersAndStrings) {
  // Only the enclosing kind of quote is escaped: ' inside a character and " inside a string, while
  // the other kind stays plain.
  EXPECT_EQ(render<fmt::Debug>(Char(U'\'')), "'\\''");
  EXPECT_EQ(render<fmt::Debug>(Char(U'"')), "'\"'");
  EXPECT_EQ(render<fmt::Debug>(Char(U'\0')), "'\\0'");
  EXPECT_EQ(render<fmt::Debug>(Char(U'\u0301')), "'\\u{301}'");
  EXPECT_EQ(render<fmt::Debug>(velk::Str("a\"b\\")), "\"a\\\"b\\\\\"");
  EXPECT_EQ(render<fmt::Debug>(velk::Str("it's\t")), "\"it's\\t\"");
  // The combining accent is escaped even after a letter it could join, while the precomposed
  // U+00E9 is kept as its two bytes.
  EXPECT_EQ(render<fmt::Debug>(velk::Str("e\xCC\x81 \xC3\xA9\xE2\x80\x8B")),
            "\"e\\u{301} \xC3\xA9\\u{200b}\"");
}

} // namespace
