// Formatting into owned strings: velk::format, the string sink and the
// capacity format_inner starts with.
#include "alloc/src/fmt.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/support/child_process.h"

namespace {

namespace fmt = velk::core::fmt;
namespace rt = velk::core::fmt::rt;
namespace format = velk::alloc::fmt::format;
using velk::Str;
using velk::String;

std::string text(const String &s) {
  return std::string(reinterpret_cast<const char *>(s.as_ptr()), s.len());
}

TEST(Format, RendersIntoANewString) {
  EXPECT_EQ(text(velk::format<"x = {:>8}">(5)), "x =        5");
  EXPECT_EQ(text(velk::format<"{}-{:?}-{:#x}">(Str("a"), true, 255)),
            "a-true-0xff");
  EXPECT_EQ(text(velk::format<"plain">()), "plain");
  EXPECT_EQ(text(velk::format<"">()), "");
  String inner = velk::format<"{:^7}">(Str("mid"));
  EXPECT_EQ(text(velk::format<"[{}]">(inner)), "[  mid  ]");
  EXPECT_EQ(text(velk::format<"[{:.2}]">(inner)), "[  ]");
  std::string arrows;
  for (int i = 0; i < 69; ++i)
    arrows += "\xE2\x86\x92";
  EXPECT_EQ(text(velk::format<"{:\u2192>70}">(Str("x"))), arrows + "x");
  std::string big(5000, 'z');
  EXPECT_EQ(text(velk::format<"{}{:>1$}">(Str(big.data(), big.size()), 3)),
            big + "  3");
}

// Each of the three front ends renders a value, a hexadecimal or debug form
// and a width taken from an argument of the same type; the library's own
// types go through its table of formatting functions, the rest through
// their own entry makers.
template <fmt::FormatString S, class... A>
std::string three_ways(const A &...args) {
  std::string by_format = text(velk::format<S>(args...));
  String written;
  (void)velk::write<S>(velk::alloc::fmt::string_sink(written), args...);
  String borrowed;
  (void)fmt::write(velk::alloc::fmt::string_sink(borrowed),
                   fmt::format_args<S>(args...));
  EXPECT_EQ(text(written), by_format) << S.text;
  EXPECT_EQ(text(borrowed), by_format) << S.text;
  return by_format;
}

template <class T> void check_integer(T v, const std::string &dec_hex) {
  SCOPED_TRACE(dec_hex);
  EXPECT_EQ((three_ways<"{} {:x} {:?}">(v, v, v)), dec_hex);
  // The value as the width of the next field; 128-bit integers are no
  // integral type in strict C++20, so they cannot be counts.
  if constexpr (sizeof(T) < 16) {
    EXPECT_EQ((three_ways<"[{1:>0$}]">(T{4}, 7)), "[   7]");
    EXPECT_EQ((three_ways<"[{:.*}]">(T{2}, Str("abc"))), "[ab]");
  }
}

struct Tagged {
  int n;
};

} // namespace

template <> struct velk::core::fmt::Display<Tagged> {
  static core::fmt::Result fmt(const Tagged &t, core::fmt::Formatter &f) {
    return velk::write<"tag{}">(f, t.n);
  }
};

namespace {

TEST(Format, EveryArgumentTypeThroughEachFrontEnd) {
  check_integer(static_cast<signed char>(-5), "-5 fb -5");
  check_integer(short{-300}, "-300 fed4 -300");
  check_integer(-7, "-7 fffffff9 -7");
  check_integer(-7L, "-7 fffffffffffffff9 -7");
  check_integer(-7LL, "-7 fffffffffffffff9 -7");
  check_integer(static_cast<velk::i128>(-1),
                "-1 " + std::string(32, 'f') + " -1");
  check_integer(static_cast<unsigned char>(200), "200 c8 200");
  check_integer(static_cast<unsigned short>(60000), "60000 ea60 60000");
  check_integer(255u, "255 ff 255");
  check_integer(255UL, "255 ff 255");
  check_integer(255ULL, "255 ff 255");
  check_integer(static_cast<velk::u128>(255), "255 ff 255");
  // A plain char is no integer the library formats, but it may be a count.
  EXPECT_EQ((three_ways<"[{:1$}]">(1, '\x03')), "[  1]");

  EXPECT_EQ((three_ways<"{} {:?} {:>6}|">(true, false, true)),
            "true false   true|");
  EXPECT_EQ((three_ways<"{}{:>3}">(velk::Char(U'\u00E9'), velk::Char(U'x'))),
            "\xC3\xA9  x");
  EXPECT_EQ((three_ways<"{:>4}|{:.1}">(Str("ab"), Str("cd"))), "  ab|c");
  EXPECT_EQ((three_ways<"{}{:?}">(velk::Unit{}, velk::Unit{})), "()()");
  EXPECT_EQ((three_ways<"{}|{:>5}">("lit", "eral")), "lit| eral");
  auto *p = reinterpret_cast<const int *>(uintptr_t{0x1000});
  const void *vp = p;
  EXPECT_EQ((three_ways<"{:p} {:?} {:p}">(p, p, vp)), "0x1000 0x1000 0x1000");
  EXPECT_EQ((three_ways<"<{}> <{:>6}>">(Tagged{1}, Tagged{2})),
            "<tag1> <tag2>");
  EXPECT_EQ((three_ways<"{}">(String::from("owned"))), "owned");
}

TEST(Format, StringSinkAppendsAndNeverFails) {
  String s = String::from("start:");
  fmt::Write sink = velk::alloc::fmt::string_sink(s);
  ASSERT_TRUE(sink.write_str(" text").is_ok());
  ASSERT_TRUE(sink.write_char(U'\u00E9').is_ok());
  ASSERT_TRUE(velk::write<" {:03}">(sink, 7).is_ok());
  ASSERT_TRUE(
      velk::write<"|{:?}">(velk::alloc::fmt::string_sink(s), false).is_ok());
  EXPECT_EQ(text(s), "start: text\xC3\xA9 007|false");
}

// Every text length up to past the short-copy sizes, appended at every
// offset of a block that either has room or must grow: the contents match a
// plain byte copy and the capacity follows the string's own growth.
TEST(Format, StringSinkCopiesEveryLengthInPlaceAndWhileGrowing) {
  std::string source;
  for (int i = 0; i < 40; ++i)
    source.push_back(static_cast<char>('A' + i % 26));
  for (size_t room : {size_t{0}, size_t{64}}) {
    for (size_t before = 0; before < 20; ++before) {
      for (size_t n = 0; n <= source.size(); ++n) {
        SCOPED_TRACE(testing::Message() << "room " << room << ", offset "
                                        << before << ", length " << n);
        String s = String::with_capacity(room);
        String replay = String::with_capacity(room);
        std::string head(before, '.');
        s.push_str(Str(head.data(), head.size()));
        replay.push_str(Str(head.data(), head.size()));
        const Str piece(source.data(), n);
        ASSERT_TRUE(velk::alloc::fmt::string_sink(s).write_str(piece).is_ok());
        replay.push_str(piece);
        EXPECT_EQ(text(s), head + source.substr(0, n));
        EXPECT_EQ(s.capacity(), replay.capacity());
      }
    }
  }
}

// Characters land the same whether the block is full or has room, for one
// to four UTF-8 bytes.
TEST(Format, StringSinkWritesCharactersAtTheCapacityEdge) {
  struct Encoded {
    velk::Char c;
    std::string utf8;
  };
  const Encoded chars[] = {{U'a', "a"},
                           {U'\x7F', "\x7F"},
                           {U'\u00E9', "\xC3\xA9"},
                           {U'\u20AC', "\xE2\x82\xAC"},
                           {U'\U0001F600', "\xF0\x9F\x98\x80"}};
  for (const Encoded &e : chars) {
    for (size_t len = 0; len <= 9; ++len) {
      SCOPED_TRACE(testing::Message()
                   << e.utf8.size() << "-byte character after " << len
                   << " bytes");
      String s = String::with_capacity(8);
      String replay = String::with_capacity(8);
      std::string head(len, 'x');
      s.push_str(Str(head.data(), head.size()));
      replay.push_str(Str(head.data(), head.size()));
      ASSERT_TRUE(velk::alloc::fmt::string_sink(s).write_char(e.c).is_ok());
      replay.push_str(Str(e.utf8.data(), e.utf8.size()));
      EXPECT_EQ(text(s), head + e.utf8);
      EXPECT_EQ(s.capacity(), replay.capacity());
    }
  }
}

// What format returns against the same text appended write by write through
// the sink into an empty string: the same bytes and the same capacity, for
// lone integers (rendered without the engine), short texts collected before
// one allocation, and texts long enough to grow the string itself.
template <velk::core::fmt::FormatString S, class... A>
void expect_grown_like_the_sink(const A &...args) {
  String grown;
  ASSERT_TRUE(
      velk::write<S>(velk::alloc::fmt::string_sink(grown), args...).is_ok());
  String s = velk::format<S>(args...);
  EXPECT_EQ(text(s), text(grown)) << S.text;
  EXPECT_EQ(s.capacity(), grown.capacity()) << S.text << " -> " << text(s);
}

template <class T> void expect_integer_grown_like_the_sink(T v) {
  SCOPED_TRACE(testing::Message() << static_cast<long long>(v));
  expect_grown_like_the_sink<"{}">(v);
}

TEST(Format, GrowsLikeTheStringSink) {
  // Lengths around the 8- and 16-byte steps, with and without a sign.
  const long long signed_values[] = {0,
                                     7,
                                     -7,
                                     99'999'999,
                                     -9'999'999,
                                     -99'999'999,
                                     123'456'789,
                                     -123'456'789'012'345,
                                     -1'234'567'890'123'456,
                                     9'999'999'999'999'999,
                                     -9'999'999'999'999'999,
                                     INT64_MIN,
                                     INT64_MAX};
  for (long long v : signed_values) {
    expect_integer_grown_like_the_sink(v);
    expect_integer_grown_like_the_sink(static_cast<int64_t>(v));
    expect_integer_grown_like_the_sink(static_cast<int32_t>(v));
    expect_integer_grown_like_the_sink(static_cast<int16_t>(v));
    expect_integer_grown_like_the_sink(static_cast<int8_t>(v));
    expect_integer_grown_like_the_sink(static_cast<uint64_t>(v));
    expect_integer_grown_like_the_sink(static_cast<uint32_t>(v));
    expect_integer_grown_like_the_sink(static_cast<uint8_t>(v));
  }
  expect_integer_grown_like_the_sink(UINT64_MAX);
  expect_integer_grown_like_the_sink(~size_t{0} >> 1);

  const std::string long_text(150, 'x');
  const Str longer(long_text.data(), long_text.size());
  const Str near_stack(long_text.data(), 127);
  expect_grown_like_the_sink<"{:>5}">(-3);
  expect_grown_like_the_sink<"{} {} {}">(1, Str("two"), 3);
  expect_grown_like_the_sink<"{:*^21}|{:\u00e9<9}">(Str("mid"), 42);
  expect_grown_like_the_sink<"{}">(longer);
  expect_grown_like_the_sink<"{}{}">(near_stack, Str("ab"));
  expect_grown_like_the_sink<"{}{:\u00e9>3}">(near_stack, 7);
  expect_grown_like_the_sink<"{:>1$}|{2}">(5, 300, longer);
  expect_grown_like_the_sink<"0123456789abcdefgh {} {}">(longer, -1);
}

struct Record {
  int id;
  double score;
  Str name;
};

} // namespace

template <> struct velk::core::fmt::Debug<Record> {
  static Result fmt(const Record &r, Formatter &f) {
    return f.debug_struct("Record")
        .field("id", r.id)
        .field("score", r.score)
        .field("name", r.name)
        .finish();
  }
};

namespace {

// format collects in place what fits in the room it lends; against the
// string sink, which takes every call, the text and the capacity are the
// same for padding in one- to four-byte fill characters, zero padding,
// floats in every form, and pretty debug output, on either side of the
// stack the short renderings are collected in.
TEST(Format, CollectingGrowsLikeTheStringSink) {
  const std::string long_text(140, 'y');
  const Str longer(long_text.data(), long_text.size());
  const Record r{7, -0.25, "seven"};
  expect_grown_like_the_sink<"{:>24}|{:<10}|{}">(Str("formatter"),
                                                 Str("engine"), 3);
  expect_grown_like_the_sink<
      "{:*^50}|{:\u00e9>40}|{:\u2192<30}|{:\U0001F600^9}">(Str("mid"), 42, true,
                                                           false);
  expect_grown_like_the_sink<"{:>130}|{:<3}">(Str("wide"), 1);
  expect_grown_like_the_sink<"{}{:=>20}">(longer, -5);
  expect_grown_like_the_sink<"{:+08}|{:#018x}|{:08.3}">(-42, 255u, -1.5);
  expect_grown_like_the_sink<"{} {:?} {:e} {:E}">(0.1, 1e16, 1234.5, 1e-7);
  expect_grown_like_the_sink<"{:.6} {:>14.6} {:<14.2e}|">(3.14159265, 2.5e10,
                                                          -0.000123);
  expect_grown_like_the_sink<"{}">(1.7976931348623157e308);
  expect_grown_like_the_sink<"{:.80}">(1e-70);
  expect_grown_like_the_sink<"{:?}">(r);
  expect_grown_like_the_sink<"{:#?}">(r);
  expect_grown_like_the_sink<"{:>30?}|{:#?}">(Str("quoted \"text\""), r);
}

fmt::Result writes_nothing(const void *, fmt::Formatter &) {
  return velk::Ok();
}

struct CapacityCase {
  const char *label;
  std::vector<Str> pieces;
  size_t args;
  size_t expected;
};

// The arguments render as nothing, so the string holds just the pieces. Its
// capacity is then what a string that started with the expected estimate
// has after appending the same text (the estimate itself when it fits).
TEST(FormatInner, StartsWithTheEstimatedCapacity) {
  const int unused = 0;
  const rt::Argument arg = rt::Argument::new_value(&unused, &writes_nothing);
  const std::vector<CapacityCase> cases = {
      {"no arguments: exactly the pieces", {"hello world"}, 0, 11},
      {"nothing at all", {}, 0, 0},
      {"leading placeholder, 10 bytes", {"", "0123456789"}, 1, 0},
      {"leading placeholder, 15 bytes", {"", "0123456789abcde"}, 1, 0},
      {"leading placeholder, 16 bytes", {"", "0123456789abcdef"}, 1, 32},
      {"20 bytes, one argument", {"0123456789", "0123456789"}, 1, 40},
      {"20 bytes, two arguments", {"0123456789", "01234", "56789"}, 2, 40},
      {"short text first", {"ab", "c"}, 1, 6},
      {"arguments without pieces", {}, 2, 0},
  };
  for (const CapacityCase &c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<rt::Argument> args(c.args, arg);
    fmt::Arguments a{
        {c.pieces.data(), c.pieces.size()}, {args.data(), args.size()}, {}};
    EXPECT_EQ(format::estimated_capacity(a), c.expected);
    std::string joined;
    for (Str p : c.pieces)
      joined.append(p.as_ptr(), p.len());
    String replay = String::with_capacity(c.expected);
    replay.push_str(Str(joined.data(), joined.size()));

    String s = format::format_inner(a);
    EXPECT_EQ(text(s), joined);
    EXPECT_EQ(s.capacity(), replay.capacity());
    if (joined.size() <= c.expected) {
      EXPECT_EQ(s.capacity(), c.expected);
    }
  }
}

// Only lengths are read, so a view may claim more bytes than exist.
TEST(FormatInner, EstimateIsZeroWhenDoublingOverflows) {
  const int unused = 0;
  const rt::Argument arg = rt::Argument::new_value(&unused, &writes_nothing);
  const size_t huge[] = {size_t{1} << 63, (size_t{1} << 63) + 5, ~size_t{0}};
  for (size_t len : huge) {
    const Str pieces[] = {Str("x", len)};
    EXPECT_EQ(format::estimated_capacity(fmt::Arguments{pieces, {&arg, 1}, {}}),
              0u);
  }
  const Str half[] = {Str("x", (size_t{1} << 62) + 1)};
  EXPECT_EQ(format::estimated_capacity(fmt::Arguments{half, {&arg, 1}, {}}),
            (size_t{1} << 63) + 2);
}

TEST(FormatInner, FormattingErrorPanics) {
  velk_test::ChildResult r = velk_test::run_child("alloc_fmt_format_error");
  EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
  const std::string message =
      ":\na formatting trait implementation returned an error when the "
      "underlying stream did not: Error\n";
  EXPECT_NE(r.stderr_text.find("panicked at "), std::string::npos)
      << r.stderr_text;
  EXPECT_NE(r.stderr_text.find(message), std::string::npos) << r.stderr_text;
  // The text rendered before the error is not printed.
  EXPECT_EQ(r.stdout_text, "");
}

// A shared object that formats leaves nothing behind that would pin it in
// memory: after dlclose its mapping is gone.
TEST(FormatStrings, SharedObjectThatFormatsUnloads) {
  velk_test::ChildResult r = velk_test::run_child_with_args(
      "alloc_fmt_unload", {VELK_CHILD_DIR "/libvelk_test_forty_formats.so"});
  ASSERT_TRUE(r.exited()) << r.describe() << r.stderr_text;
  ASSERT_EQ(r.exit_code(), 0) << r.stderr_text;
  std::string expected;
  for (int n = 0; n < 40; ++n) {
    char line[64];
    switch (n % 4) {
    case 0:
      std::snprintf(line, sizeof line, "line %d: -7 and ab\n", n);
      break;
    case 1:
      std::snprintf(line, sizeof line, "line %d: [     6] [ab   ]\n", n);
      break;
    case 2:
      std::snprintf(line, sizeof line, "line %d: 0xff ab -7\n", n);
      break;
    default:
      std::snprintf(line, sizeof line, "line %d: %6d|\n", n, -7);
      break;
    }
    expected += line;
  }
  expected += "mapped while loaded\nunmapped after dlclose\n";
  EXPECT_EQ(r.stdout_text, expected);
}

} // namespace
