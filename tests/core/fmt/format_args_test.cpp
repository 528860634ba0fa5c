// Compile-time format strings: rendering through velk::write against
// hand-worked expectations, and the tables the lowering produces.
#include "core/src/fmt/format_args.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/core/fmt/sinks.h"
#include "tests/support/fmt_render.h"

namespace {

namespace fmt = velk::core::fmt;
namespace rt = velk::core::fmt::rt;
namespace flags = velk::core::fmt::flags;
using velk::Str;
using velk_test::StringSink;

using velk_test::render;

// Rendering tests build a table of Case rows, where row renders a compile-time format string
// through render and check compares each result, printing the format on a mismatch. The lowering
// tests do not render; they call format_args and look into the Arguments it yields: the literal
// pieces, the argument entries and the optional placeholder table. Between them they fix both the
// visible text and the form in which it is handed to the formatter.
struct Case {
  std::string format;
  std::string got;
  std::string expected;
};

// The format is a template argument because it is parsed at compile time. The expected text comes
// before the values so that the values can be a trailing pack.
template <fmt::FormatString S, class... A>
Case row(const std::string &expected, const A &...a) {
  return Case{S.text, render<S>(a...), expected};
}

void check(const std::vector<Case> &cases) {
  for (const Case &c : cases)
    EXPECT_EQ(c.got, c.expected) << c.format;
}

TEST(FormatArgs, PositionsAndBraces) {
  // An explicit position does not advance the implicit counter: in "{1}{}{}" the two empty
  // placeholders still take arguments 0 and 1, giving "bab". Some literals are split after a hex
  // escape because the escape would otherwise swallow a following hex digit such as 1.
  check({
      row<"">(""),
      row<"plain text">("plain text"),
      row<"{}">("42", 42),
      row<"a{}b{}c">("a1b2c", 1, 2),
      row<"{1}{0}">("ba", "a", "b"),
      row<"{0}{0}{}">("xxx", "x"), // explicit positions leave the counter
      row<"{1}{}{}">("bab", "a", "b"),
      row<"{{}}">("{}"),
      row<"{{{}}}">("{5}", 5),
      row<"}}{{">("}{"),
      row<"x{}">("x1", 1),
      row<"{}x">("1x", 1),
      row<"\xC3\xA9{}\xC3\xBC">("\xC3\xA9"
                                "1\xC3\xBC",
                                1),
      row<"{0:x} {0} {0:X}">("ff 255 FF", 255),
      row<"[{}]">("[lit]", "lit"),
      row<"{}{}{}{}{}{}{}{}{}{}{}{}">("0123456789ab", 0, 1, 2, 3, 4, 5, 6, 7, 8,
                                      9, Str("a"), Str("b")),
  });
}

TEST(FormatArgs, FillAlignSignAndZeroPadding) {
  // Without an alignment text goes left and numbers go right; centring puts the odd space on the
  // right, so "ab" in 5 gets one before and two after. A character counts as fill only if an
  // alignment follows it, which is how "<<" and "^^" parse. The zero flag overrides both fill and
  // alignment, and its zeros go after the sign or prefix, which count towards the width: 255 in
  // "{:#06x}" is 0x plus 00ff.
  check({
      row<"{:5}|">("ab   |", "ab"),
      row<"{:5}|">("   12|", 12),
      row<"{:<5}|">("12   |", 12),
      row<"{:^6}">("  ab  ", "ab"),
      row<"{:^5}">(" ab  ", "ab"),
      row<"{:*>4}">("***7", 7),
      row<"{:<<5}">("1<<<<", 1),
      row<"{:^^5}">("^^1^^", 1),
      row<"{:\xE2\x86\x92^7}">("\xE2\x86\x92\xE2\x86\x92"
                               "ab"
                               "\xE2\x86\x92\xE2\x86\x92\xE2\x86\x92",
                               "ab"),
      row<"{:\xF0\x9F\x98\x80<3}">("x\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
                                   velk::Char(U'x')),
      row<"{:+}">("+5", 5),
      row<"{:+05}">("+0005", 5),
      row<"{:05}">("-0005", -5),
      row<"{:#06x}">("0x00ff", 255),
      row<"{:<05}">("00007", 7),
      row<"{:-}">("5", 5), // the minus flag changes nothing
      row<"{:0}">("5", 5), // zero flag without a width
      row<"{:#?}">("5", 5),
  });
}

TEST(FormatArgs, WidthAndPrecision) {
  // Precision cuts text first and width then pads what is left, both in characters: "{:5.2}" keeps
  // two characters, three bytes, and adds three spaces. Count arguments may have different integer
  // types, as the uint16_t row shows.
  check({
      row<"{:.0}">("", "abc"),
      row<"{:5.2}">("h\xC3\xA9   ", "h\xC3\xA9llo"),
      row<"{:1$}|">("   7|", 7, 4),
      row<"{:.*}|">("he|", 2, "hello"),
      row<"{:>1$.2$}|">("   hel|", "hello", 6, 3),
      row<"{:.1$}|">("|", "hello", 0),
      row<"{:0$}">("  3", 3), // width and value from the same argument
      row<"{:>3}">("  \xC3\xA9", velk::Char(U'\u00E9')),
      row<"{:.0}">("", velk::Char(U'x')),
      row<"{:>2$} {:<2$}|">("  a b  |", "a", "b", 3),
      row<"{:1$}|">(std::string(70, ' ') + "|", "", uint16_t{70}),
  });
}

TEST(FormatArgs, Traits) {
  // Exponent forms drop trailing zeros unless a precision is given, so 1200 is 1.2e3. With two
  // decimals 1255 lies halfway between 1.25e3 and 1.26e3 and becomes 1.26e3.
  check({
      row<"{:x}">("ff", 255),
      row<"{:X}">("FF", 255),
      row<"{:#X}">("0xFF", 255),
      row<"{:o}">("10", 8),
      row<"{:#o}">("0o10", 8),
      row<"{:b}">("101", 5),
      row<"{:#b}">("0b101", 5),
      row<"{:e}">("1.2e3", 1200),
      row<"{:E}">("1.2E3", 1200),
      row<"{:.2e}">("1.26e3", 1255),
      row<"{:?}">("255", 255),
      row<"{:x?}">("ff", 255),
      row<"{:X?}">("FF", 255),
      row<"{:#x?}">("0xff", 255),
      row<"{:?}">("true", true),
      row<"{:?}">("()", velk::Unit{}),
      row<"{} {}">("\xC3\xA9 view", velk::Char(U'\u00E9'), Str("view")),
      row<"{} {} {}">("255 -1 340282366920938463463374607431768211455",
                      uint8_t{255}, int64_t{-1}, ~static_cast<velk::u128>(0)),
  });
}

TEST(FormatArgs, Pointers) {
  auto *p = reinterpret_cast<const int *>(uintptr_t{0x1000});
  void *null = nullptr;
  // The alternate form fills with zeros to 18 characters, the prefix and 16 digits for a 64-bit
  // address. An explicit width replaces that default, so "{:#20p}" has 18 digits.
  check({
      row<"{:p}">("0x1000", p),
      row<"{:?}">("0x1000", p),
      row<"{:#p}">("0x0000000000001000", p),
      row<"{:#20p}">("0x000000000000001000", p),
      row<"{:>10p}">("    0x1000", p),
      row<"{:<8p}|">("0x1000  |", p),
      row<"{:p}">("0x0", null),
  });
  int local = 0;
  char expected[32];
  // A local's address is not known in advance, so the expected text comes from printf. This relies
  // on %p giving 0x and lower-case hex digits, as glibc does.
  std::snprintf(expected, sizeof expected, "%p", static_cast<void *>(&local));
  EXPECT_EQ(render<"{:p}">(&local), expected);
}

// Options the pointer form changes are put back, also after a sink error.
TEST(FormatArgs, PointerRestoresOptions) {
  fmt_test::FailingSink failing{0};
  StringSink ok;
  for (bool fail : {false, true}) {
    // ALTERNATE is set because that form adds zero padding and a default width, so there are
    // changed options to restore.
    fmt::Formatter f(fail ? fmt::Write::from(failing) : fmt::Write::from(ok),
                     fmt_test::options(flags::DEFAULT | flags::ALTERNATE));
    // Copied before the call, so that the comparison after it holds for the successful and the
    // failing sink alike.
    fmt::FormattingOptions before = f.options();
    fmt::Result r = fmt::pointer_fmt_inner(0x1000, f);
    EXPECT_EQ(r.is_err(), fail);
    EXPECT_EQ(f.options(), before);
  }
}

struct Celsius {
  int degrees;
};

} // namespace

// The nested write formats the number with the options of its own "{}", so a width on the outer
// placeholder has no effect on the output.
template <> struct velk::core::fmt::Display<Celsius> {
  static core::fmt::Result fmt(const Celsius &c, core::fmt::Formatter &f) {
    // The literal is split because C is a hex digit and would otherwise become part of the \xB0
    // escape.
    return velk::write<"{}\xC2\xB0"
                       "C">(f, c.degrees);
  }
};

namespace {

TEST(FormatArgs, UserTypesTakePartThroughTheTraits) {
  check({
      row<"{}">("21\xC2\xB0"
                "C",
                Celsius{21}),
      row<"[{:>9}]">("[-4\xC2\xB0"
                     "C]",
                     Celsius{-4}), // write! ignores width
  });
}

// When the placeholders take the arguments in order with default options, the table pointer is
// null and the pieces and arguments alone describe the output.
TEST(FormatArgsLowering, PlainPlaceholdersHaveNoTable) {
  auto plain = fmt::format_args<"a{}b{:?}">(1, 2);
  const fmt::Arguments &a = plain;
  EXPECT_EQ(a.placeholders.as_ptr(), nullptr);
  ASSERT_EQ(a.pieces.len(), 2u);
  EXPECT_EQ(a.pieces[0], Str("a"));
  EXPECT_EQ(a.pieces[1], Str("b"));
  EXPECT_EQ(a.args.len(), 2u);

  // Each placeholder needs a piece in front of it, so two adjacent ones produce two empty pieces
  // instead of none.
  auto adjacent = fmt::format_args<"{}{}">(1, 2);
  EXPECT_EQ(adjacent.get().placeholders.as_ptr(), nullptr);
  ASSERT_EQ(adjacent.get().pieces.len(), 2u);
  EXPECT_TRUE(adjacent.get().pieces[0].is_empty());
  EXPECT_TRUE(adjacent.get().pieces[1].is_empty());

  auto text = fmt::format_args<"abc">();
  EXPECT_EQ(text.get().pieces.len(), 1u);
  EXPECT_EQ(text.get().args.len(), 0u);
  EXPECT_EQ(text.get().placeholders.as_ptr(), nullptr);

  // Unlike the empty pieces between placeholders, an empty format string yields no piece at all.
  auto empty = fmt::format_args<"">();
  EXPECT_EQ(empty.get().pieces.len(), 0u);
}

// A position out of order, a reused argument or any non-default option requires the table. Its
// position field indexes the lowered argument list, which can be shorter or longer than the list
// the caller passed.
TEST(FormatArgsLowering, OtherPlaceholdersGetATable) {
  auto swapped = fmt::format_args<"{1}{0}">(1, 2);
  ASSERT_EQ(swapped.get().placeholders.len(), 2u);
  EXPECT_EQ(swapped.get().placeholders[0].position, 1u);
  EXPECT_EQ(swapped.get().placeholders[1].position, 0u);

  // One argument formatted twice the same way is one entry.
  auto twice = fmt::format_args<"{0}{0}">(1);
  EXPECT_EQ(twice.get().args.len(), 1u);
  ASSERT_EQ(twice.get().placeholders.len(), 2u);
  EXPECT_EQ(twice.get().placeholders[1].position, 0u);

  // Two traits on one argument are two entries.
  auto traits = fmt::format_args<"{:x}{0}">(1);
  EXPECT_EQ(traits.get().args.len(), 2u);

  auto hex_debug = fmt::format_args<"{:x?}">(1);
  ASSERT_EQ(hex_debug.get().placeholders.len(), 1u);
  EXPECT_EQ(hex_debug.get().placeholders[0].flags,
            flags::DEFAULT | flags::DEBUG_LOWER_HEX);
}

// The two worked examples: "{:#034x}" and "{:0<1$}".
TEST(FormatArgsLowering, FlagWordsOfTheWorkedExamples) {
  // The 0 before 34 is the zero flag, not part of the width, so the width is a fixed 34. No
  // precision is written, which gives the Implied tag.
  auto hex = fmt::format_args<"{:#034x}">(1);
  ASSERT_EQ(hex.get().placeholders.len(), 1u);
  const rt::Placeholder &h = hex.get().placeholders[0];
  EXPECT_EQ(h.flags, 0xE9800020u);
  EXPECT_EQ(h.width.tag, rt::CountTag::Is);
  EXPECT_EQ(h.width.value, 34);
  EXPECT_EQ(h.precision.tag, rt::CountTag::Implied);
  EXPECT_EQ(h.position, 0u);

  // Here the 0 is followed by an alignment, so it is the fill and not the zero flag. The width
  // refers to argument 1.
  auto left = fmt::format_args<"{:0<1$}">(1, 9);
  ASSERT_EQ(left.get().placeholders.len(), 1u);
  const rt::Placeholder &l = left.get().placeholders[0];
  EXPECT_EQ(l.flags, 0x88000030u);
  EXPECT_EQ(l.width.tag, rt::CountTag::Param);
  EXPECT_EQ(l.width.index, 1u);
  ASSERT_EQ(left.get().args.len(), 2u);
  // A null value pointer sets a count entry apart from a value to print; the 9 is carried in the
  // count field.
  EXPECT_EQ(left.get().args[1].value, nullptr);
  EXPECT_EQ(left.get().args[1].count & 0xFFFF, 9u);
}

// A single .* placeholder uses up two arguments in order: 3 becomes the count at index 0 and "x"
// the value at position 1.
TEST(FormatArgsLowering, StarPrecisionTakesTheArgumentBeforeTheValue) {
  auto star = fmt::format_args<"{:.*}">(3, "x");
  const fmt::Arguments &a = star;
  ASSERT_EQ(a.args.len(), 2u);
  EXPECT_EQ(a.args[0].value, nullptr);
  EXPECT_EQ(a.args[0].count, 3u);
  ASSERT_EQ(a.placeholders.len(), 1u);
  EXPECT_EQ(a.placeholders[0].precision.tag, rt::CountTag::Param);
  EXPECT_EQ(a.placeholders[0].precision.index, 0u);
  EXPECT_EQ(a.placeholders[0].position, 1u);
  EXPECT_EQ(a.placeholders[0].flags, flags::DEFAULT | flags::PRECISION);
}

const fmt::Arguments *last_seen = nullptr;
const Str *pieces_of(const fmt::Arguments &a) {
  last_seen = &a;
  return a.pieces.as_ptr();
}

// Pieces and placeholders are constants, the same from every call; only the
// argument list is built per call.
TEST(FormatArgsLowering, TablesAreStaticAndArgumentsAreNot) {
  int a = 1, b = 2;
  // The temporary is gone after this statement, so the returned pointer is only compared and never
  // read.
  const Str *first = pieces_of(fmt::format_args<"<{:>3}>">(a));
  const Str *second = pieces_of(fmt::format_args<"<{:>3}>">(b));
  EXPECT_EQ(first, second);
  // Both objects stay alive together, so equal table addresses mean real sharing and the argument
  // lists cannot reuse the same storage.
  auto one = fmt::format_args<"<{:>3}>">(a);
  auto two = fmt::format_args<"<{:>3}>">(b);
  EXPECT_EQ(one.get().placeholders.as_ptr(), two.get().placeholders.as_ptr());
  EXPECT_NE(one.get().args.as_ptr(), two.get().args.as_ptr());
  // The entry holds the address of the caller's variable, not a copy, so that variable must
  // outlive the use of the arguments.
  EXPECT_EQ(one.get().args[0].value, &a);
  EXPECT_EQ(two.get().args[0].value, &b);
}

TEST(FormatArgsLowering, CountArgumentsUpTo65535AreAccepted) {
  // The bounds of the accepted range: 65535 is the largest value of 16 bits.
  const int64_t counts[] = {0, 1, 65535};
  for (int64_t c : counts) {
    auto args = fmt::format_args<"{:1$}">(1, c);
    EXPECT_EQ(args.get().args[1].count, static_cast<uint64_t>(c));
  }
  // A precision longer than the text cuts nothing and adds nothing.
  EXPECT_EQ(render<"{:.1$}|">("abc", uint64_t{65535}), "abc|");
}

} // namespace
