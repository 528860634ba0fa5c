// The padding operations of Formatter, the option accessors and the basic
// Display forms, checked against hand-worked tables and against snprintf.
#include "core/src/fmt/formatter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/src/fmt/format_args.h"
#include "core/src/fmt/text.h"
#include "tests/core/fmt/sinks.h"
#include "tests/support/child_process.h"

namespace {

namespace fmt = velk::core::fmt;
namespace flags = velk::core::fmt::flags;
using fmt_test::FailingSink;
using fmt_test::options;
using fmt_test::RecordingSink;
using fmt_test::StringSink;
using velk::Char;
using velk::Str;

// A flag word keeps the fill character's code point in its low bits, next to the alignment and the
// other flags. A case is therefore built by or-ing one of these bases with a fill and the bits it
// needs: RIGHT | '*' | W right-aligns with stars.
constexpr uint32_t LEFT = flags::ALWAYS_SET | flags::ALIGN_LEFT;
constexpr uint32_t RIGHT = flags::ALWAYS_SET | flags::ALIGN_RIGHT;
constexpr uint32_t CENTER = flags::ALWAYS_SET | flags::ALIGN_CENTER;
constexpr uint32_t UNSPEC = flags::ALWAYS_SET | flags::ALIGN_UNKNOWN;
// These bits only say that a width or a precision is present; the numbers travel beside the flag
// word. That keeps "precision 0", which empties a string, distinct from "no precision", which
// leaves it whole.
constexpr uint32_t W = flags::WIDTH;
constexpr uint32_t P = flags::PRECISION;
constexpr uint32_t SPACE = ' ';

// Takes the byte length from the string instead of looking for a terminator, so a test can hand
// over an exact number of bytes, including a sequence that is cut short.
Str view(const std::string &s) { return Str(s.data(), s.size()); }

// Runs one pad call on a new sink and returns the text. The check is an EXPECT because the ASSERT
// macros return without a value and so cannot be used in a function that returns a string.
std::string pad(Str s, fmt::FormattingOptions o) {
  StringSink sink;
  fmt::Formatter f(fmt::Write::from(sink), o);
  EXPECT_TRUE(f.pad(s).is_ok());
  return sink.out;
}

// The flags field is the complete flag word, fill included. A width or precision counts only when
// W or P is also set in it, so a 0 in either column may mean "absent" or a real zero.
struct PadCase {
  const char *input;
  uint32_t flags;
  uint16_t width;
  uint16_t precision;
  const char *expected;
};

// Precision cuts first and width then pads what is left, both counted in characters. With width 5
// and precision 2, the accented "hello" keeps two characters in three bytes and gets three spaces.
// The long case at the end has 18 characters in 36 bytes, so width 20 adds two dashes; counting
// bytes would add none.
const PadCase PAD_CASES[] = {
    {"abc", UNSPEC | SPACE, 0, 0, "abc"},
    {"ab", UNSPEC | SPACE | W, 5, 0, "ab   "}, // strings default to left
    {"ab", LEFT | SPACE | W, 5, 0, "ab   "},
    {"ab", RIGHT | SPACE | W, 5, 0, "   ab"},
    {"ab", CENTER | SPACE | W, 6, 0, "  ab  "},
    {"ab", CENTER | SPACE | W, 5, 0, " ab  "}, // the odd column goes after
    {"abc", UNSPEC | SPACE | W, 2, 0, "abc"},  // width never truncates
    {"abc", UNSPEC | SPACE | P, 0, 0, ""},
    {"abc", UNSPEC | SPACE | P, 0, 10, "abc"},
    {"h\xC3\xA9llo", UNSPEC | SPACE | W | P, 5, 2, "h\xC3\xA9   "},
    {"\xE6\x97\xA5\xE6\x9C\xAC", RIGHT | SPACE | W, 4, 0,
     "  \xE6\x97\xA5\xE6\x9C\xAC"},
    {"\xF0\x9F\x98\x80x", UNSPEC | SPACE | P, 0, 1, "\xF0\x9F\x98\x80"},
    {"abc", CENTER | '*' | W, 7, 0, "**abc**"},
    {"abc", RIGHT | '0' | W, 5, 0, "00abc"},
    // Zero padding and the sign flags do not apply to strings.
    {"abc", UNSPEC | SPACE | W | flags::SIGN_AWARE_ZERO_PAD | flags::SIGN_PLUS,
     5, 0, "abc  "},
    // Widths of 32 bytes and more are counted by the word-at-a-time counter.
    {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
     "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
     RIGHT | '-' | W, 20, 0,
     "--"
     "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
     "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3"
     "\xA9"},
};

TEST(FormatterPad, HandWorkedCases) {
  for (const PadCase &c : PAD_CASES) {
    SCOPED_TRACE(c.input);
    // The input alone does not identify a case, since "ab" and "abc" occur many times, so the
    // trace also prints the flag word in hexadecimal with both numbers.
    SCOPED_TRACE(testing::Message()
                 << std::hex << c.flags << std::dec << " width " << c.width
                 << " precision " << c.precision);
    EXPECT_EQ(pad(velk::Str(c.input), options(c.flags, c.width, c.precision)),
              c.expected);
  }
}

// For ASCII text, left and right padding and precision agree with printf's
// "%-*.*s" and "%*.*s".
TEST(FormatterPad, AsciiMatchesSnprintf) {
  // ASCII only, because snprintf counts bytes where pad counts characters, and the two agree only
  // when each character is one byte. The last text has 36 bytes, so at width 39 it still gets
  // three columns of padding.
  const char *inputs[] = {"", "a", "abc", "hello world",
                          "a text of more than thirty-two bytes"};
  for (const char *s : inputs) {
    for (int width = 0; width <= 40; width += 3) {
      // Here -1 stands for "no precision". The step of 2 then yields 1, 3, 5 and so on up to 11,
      // so an explicit precision of 0 is not reached here; the table above covers it.
      for (int precision = -1; precision <= 12; precision += 2) {
        for (bool left : {true, false}) {
          uint32_t fl = (left ? LEFT : RIGHT) | SPACE | W;
          if (precision >= 0)
            fl |= P;
          char expected[128];
          // The format string takes a precision argument on each call, so "none" is passed as
          // 1000, which is longer than any of the inputs and cuts nothing. The longest result is
          // 39 characters, well within the 128-byte buffer.
          std::snprintf(expected, sizeof expected, left ? "%-*.*s" : "%*.*s",
                        width, precision < 0 ? 1000 : precision, s);
          SCOPED_TRACE(testing::Message()
                       << '"' << s << "\" width " << width << " precision "
                       << precision << (left ? " left" : " right"));
          EXPECT_EQ(
              pad(velk::Str(s), options(fl, static_cast<uint16_t>(width),
                                        static_cast<uint16_t>(
                                            precision < 0 ? 0 : precision))),
              expected);
        }
      }
    }
  }
}

TEST(FormatterPad, EachFillIsOneWriteCharOfAnyScalar) {
  // One fill for each UTF-8 length from one to four bytes. Centring "ab" in width 5 leaves three
  // columns, split one before and two after, whatever the fill's byte length.
  const Char fills[] = {U'*', U'\u00E9', U'\u2192', U'\U0001F600'};
  for (Char fill : fills) {
    RecordingSink sink;
    fmt::Formatter f(fmt::Write::from(sink),
                     options(CENTER | static_cast<uint32_t>(fill) | W, 5));
    ASSERT_TRUE(f.pad("ab").is_ok());
    // Four bytes is the longest UTF-8 encoding of a character. The encoder's result is a length,
    // not a terminated string, so the text is built from enc together with n.
    char enc[4];
    size_t n =
        velk::core::char_::encode_utf8(fill, reinterpret_cast<uint8_t *>(enc));
    // RecordingSink notes each call as a tag and its text: "c:" for write_char and "s:" for
    // write_str. The expected lists therefore check how the output was split into calls, not only
    // the text.
    std::string c = "c:" + std::string(enc, n);
    EXPECT_EQ(sink.calls, (std::vector<std::string>{c, "s:ab", c, c}));
  }
}

// Through a collecting Write a sink gets each side's fill as write_str calls
// of at most 64 bytes of whole characters; the sign stays a write_char.

std::string utf8_of(Char c) {
  char enc[4];
  size_t n =
      velk::core::char_::encode_utf8(c, reinterpret_cast<uint8_t *>(enc));
  return std::string(enc, n);
}

// Turns run lengths into the records RecordingSink would make. The counts are characters, not
// bytes: runs_of(U'*', {64, 6}) gives a record of 64 stars and one of 6, while 32 of a two-byte
// fill already make a 64-byte run.
std::vector<std::string> runs_of(Char fill, std::vector<size_t> chars) {
  std::vector<std::string> calls;
  for (size_t n : chars) {
    std::string run;
    for (size_t i = 0; i < n; ++i)
      run += utf8_of(fill);
    calls.push_back("s:" + run);
  }
  return calls;
}

TEST(FormatterPad, CollectingSinkTakesFillInRuns) {
  struct RunCase {
    Char fill;
    uint32_t align;
    uint16_t width;
    // Run lengths in characters on each side of the text, in call order. An empty list means that
    // side makes no call at all, not even an empty write.
    std::vector<size_t> before;
    std::vector<size_t> after;
  };
  // The text "ab" takes two columns, and a run holds as many whole characters as fit in 64 bytes.
  // For the three-byte arrow that is 21 characters, or 63 bytes, so width 52 needs 50 fills and
  // gives 21, 21 and 8. Centring at width 202 splits 200 fills into 100 a side, each written as 64
  // and 36.
  const RunCase cases[] = {
      {U'*', LEFT, 2, {}, {}},
      {U'*', LEFT, 3, {}, {1}},
      {U'*', LEFT, 66, {}, {64}},
      {U'*', RIGHT, 72, {64, 6}, {}},
      {U'*', CENTER, 202, {64, 36}, {64, 36}},
      {U'\u00E9', LEFT, 34, {}, {32}},
      {U'\u00E9', LEFT, 35, {}, {32, 1}},
      {U'\u2192', RIGHT, 52, {21, 21, 8}, {}},
      {U'\U0001F600', CENTER, 36, {16, 1}, {16, 1}},
  };
  for (const RunCase &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "fill U+" << std::hex << static_cast<uint32_t>(c.fill)
                 << std::dec << " width " << c.width);
    RecordingSink sink;
    fmt::Write inner = fmt::Write::from(sink);
    fmt::Formatter f(
        fmt::Write::collecting(inner),
        options(c.align | static_cast<uint32_t>(c.fill) | W, c.width));
    ASSERT_TRUE(f.pad("ab").is_ok());
    std::vector<std::string> expected = runs_of(c.fill, c.before);
    expected.push_back("s:ab");
    for (const std::string &call : runs_of(c.fill, c.after))
      expected.push_back(call);
    EXPECT_EQ(sink.calls, expected);
  }

  // Zero padding uses the same runs. The sign and the digit take two of the 70 columns, leaving 68
  // zeros, written as 64 and 4 after the sign. The zeros replace the space that the options name
  // as fill.
  RecordingSink zeros;
  fmt::Write inner = fmt::Write::from(zeros);
  fmt::Formatter f(
      fmt::Write::collecting(inner),
      options(UNSPEC | SPACE | W | flags::SIGN_AWARE_ZERO_PAD, 70));
  ASSERT_TRUE(f.pad_integral(false, "", "7").is_ok());
  std::vector<std::string> expected = {"c:-", "s:" + std::string(64, '0'),
                                       "s:0000", "s:7"};
  EXPECT_EQ(zeros.calls, expected);
}

// A run the sink refuses ends the padding with its error.
TEST(FormatterPad, CollectingSinkErrorStopsTheRuns) {
  // This sink accepts one write and refuses the next. Width 102 needs 100 stars, in runs of 64 and
  // 36, so the second run fails and "ab" is never written. The call counter includes the refused
  // write, hence 2.
  FailingSink sink{1};
  fmt::Write inner = fmt::Write::from(sink);
  fmt::Formatter f(fmt::Write::collecting(inner),
                   options(RIGHT | '*' | W, 102));
  EXPECT_TRUE(f.pad("ab").is_err());
  EXPECT_EQ(sink.out, std::string(64, '*'));
  EXPECT_EQ(sink.calls, 2u);
}

// Everything but the padding reaches the wrapped sink unchanged: its own
// write_char and write_fmt, and the runs only when it says it only collects.
struct DeclaredRecordingSink : RecordingSink {
  // The constant is the only difference from RecordingSink, so any change in the recorded calls
  // comes from this declaration alone.
  static constexpr bool BATCHED_FILL = true;
};

TEST(FormatterPad, DeclaredSinkTakesFillInRunsThroughWrite) {
  // The same format is written to both sinks. The trailing character argument stays a "c:" record
  // in both, which shows that only fill is gathered into runs and that an ordinary write_char is
  // left alone.
  RecordingSink plain;
  ASSERT_TRUE(
      velk::write<"{:*>4}{}">(plain, Str("ab"), velk::Char(U'c')).is_ok());
  EXPECT_EQ(plain.calls,
            (std::vector<std::string>{"c:*", "c:*", "s:ab", "c:c"}));

  DeclaredRecordingSink declared;
  ASSERT_TRUE(
      velk::write<"{:*>4}{}">(declared, Str("ab"), velk::Char(U'c')).is_ok());
  EXPECT_EQ(declared.calls, (std::vector<std::string>{"s:**", "s:ab", "c:c"}));

  // Records only that write_fmt was called and does not render the arguments. The arguments passed
  // below are empty, so a wrapper that rendered them itself would leave no record; the "f" shows
  // that the call was forwarded.
  struct FmtRecorder : RecordingSink {
    fmt::Result write_fmt(const fmt::Arguments &) {
      calls.push_back("f");
      return velk::Ok();
    }
  };
  FmtRecorder fmts;
  fmt::Write inner = fmt::Write::from(fmts);
  fmt::Write outer = fmt::Write::collecting(inner);
  ASSERT_TRUE(outer.write_char(U'x').is_ok());
  ASSERT_TRUE(outer.write_str("y").is_ok());
  ASSERT_TRUE(outer.write_fmt(fmt::Arguments::new_const({})).is_ok());
  EXPECT_EQ(fmts.calls, (std::vector<std::string>{"c:x", "s:y", "f"}));
}

// Through libvelk.so, from a PIE and from a non-PIE program: the library
// recognises the program's collecting sink, so the declared sink gets its
// fill as runs, the undeclared one per character.
TEST(FormatterPad, DeclaredSinkTakesFillInRunsThroughTheSharedObject) {
  // The child prints a heading for each sink and then one line per call it received. The declared
  // sink gets its two dashes in one call and a fill of 69 '=' as 64 and 5, while the plain one
  // gets each dash separately.
  const std::string expected =
      "declared\ns:--\ns:7\ns:x\ns:" + std::string(64, '=') +
      "\ns:=====\n"
      "plain\nc:-\nc:-\ns:7\n";
  for (const char *child :
       {"core_fmt_collecting", "core_fmt_collecting_nopie"}) {
    SCOPED_TRACE(child);
    velk_test::ChildResult r = velk_test::run_child(child);
    // The exit code means something only after a normal exit, so this is checked first. The
    // captured error output is added to the message because the failure happens in another
    // process.
    ASSERT_TRUE(r.exited()) << r.describe() << r.stderr_text;
    ASSERT_EQ(r.exit_code(), 0) << r.stderr_text;
    EXPECT_EQ(r.stdout_text, expected);
  }
}

// Without a write_char of its own, an undeclared sink still gets one
// write_str of the fill's encoding per character.
TEST(FormatterPad, UndeclaredSinkWithoutWriteCharGetsOneWritePerFill) {
  // Has write_str only, so each fill character must arrive there already encoded. No tag is stored
  // with the text, since there is just one kind of call to record.
  struct StrRecorder {
    std::vector<std::string> calls;
    fmt::Result write_str(Str s) {
      calls.emplace_back(s.as_ptr(), s.len());
      return velk::Ok();
    }
  };
  StrRecorder sink;
  fmt::Formatter f(fmt::Write::from(sink), options(CENTER | U'\u2192' | W, 5));
  ASSERT_TRUE(f.pad("ab").is_ok());
  const std::string arrow = utf8_of(U'\u2192');
  EXPECT_EQ(sink.calls, (std::vector<std::string>{arrow, "ab", arrow, arrow}));
}

// A sink with a buffer of `cap` bytes that takes a text in place while it
// is shorter than the free space and otherwise records the call, moves the
// buffer out and then buffers the text (or moves it out too when it is at
// least `cap` long), the way a buffered writer flushes. Rendered once with
// every call made on it (`Write::from`) and once lending its free space
// (`Write::collecting(Spare&)`), it must end with the same recorded calls,
// the same text moved out and the same text buffered.
struct BufferModel {
  size_t cap;
  // Stays shorter than cap: the fast path needs the text to be strictly shorter than the free
  // space, and the slow path keeps only texts shorter than cap. So cap - buffered.size() is at
  // least 1 and cannot wrap around, provided cap itself is not 0.
  std::string buffered;
  std::string moved_out;
  std::vector<std::string> slow;

  // The pending bytes move out before the new text is placed, which keeps the output in order.
  // With cap 5 and "abc" buffered, writing "de" finds two free bytes, does not count as fitting,
  // records "s:de", moves "abc" out and buffers "de". A five-byte text would go straight to
  // moved_out.
  void slow_path(const std::string &tag, const std::string &text) {
    slow.push_back(tag + text);
    moved_out += buffered;
    buffered.clear();
    if (text.size() < cap)
      buffered = text;
    else
      moved_out += text;
  }
  fmt::Result write_str(Str s) {
    std::string text(s.as_ptr(), s.len());
    if (text.size() < cap - buffered.size())
      buffered += text;
    else
      slow_path("s:", text);
    return velk::Ok();
  }
  // The fit is judged by encoded bytes, not by one column per character. The separate tag keeps a
  // character that did not fit distinguishable from a string of the same text when the two
  // renderings are compared.
  fmt::Result write_char(Char c) {
    std::string text = utf8_of(c);
    if (text.size() < cap - buffered.size())
      buffered += text;
    else
      slow_path("c:", text);
    return velk::Ok();
  }
};

// The same buffer, lent to the engine.
struct LendingBuffer {
  // The spare starts with no room, and lend() then sets its position and room from the model. Its
  // Write leads back to this object, so a text that does not fit in the lent space arrives at the
  // write methods below.
  explicit LendingBuffer(size_t capacity)
      : model{capacity, {}, {}, {}}, spare{bytes, 0, fmt::Write::from(*this)} {
    lend();
  }
  // The spare holds pointers into this object's own bytes and a Write bound to this object. A
  // copied spare would still refer to the original's storage, so copying is ruled out.
  LendingBuffer(const LendingBuffer &) = delete;

  // The order matters. Text may have been put into bytes without the model knowing, so it is taken
  // back first; otherwise the model would misjudge its free space and lose that text. Lending
  // again afterwards renews the position and room, which the write has made stale. write_char
  // follows the same steps.
  fmt::Result write_str(Str s) {
    take_back();
    fmt::Result r = model.write_str(s);
    lend();
    return r;
  }
  fmt::Result write_char(Char c) {
    take_back();
    fmt::Result r = model.write_char(c);
    lend();
    return r;
  }
  // Copies the pending text to the start of bytes and offers the rest. With cap 8 and "abc"
  // buffered, the position is bytes + 3 and the room is 5, the same free space the model would
  // compute.
  void lend() {
    std::memcpy(bytes, model.buffered.data(), model.buffered.size());
    spare.pos = bytes + model.buffered.size();
    spare.room = model.cap - model.buffered.size();
  }
  // Rebuilds the whole pending text from the start of bytes up to the current position, not just
  // what was added since lend(). Only the position is consulted, so whoever writes in place must
  // advance it.
  void take_back() {
    model.buffered.assign(reinterpret_cast<const char *>(bytes),
                          static_cast<size_t>(spare.pos - bytes));
  }

  BufferModel model;
  // Must hold at least the model's capacity, because lend() offers room up to cap without checking
  // it against this size. The largest capacity used by the tests is 1000.
  velk::u8 bytes[1024];
  fmt::Spare spare;
};

// A small aggregate with an integer and a floating-point field, used to send nested debug output
// through the lending comparison.
struct Point {
  int x;
  double y;
};

} // namespace

// The unnamed namespace is closed around this because a specialization has to be declared in a
// namespace that encloses the primary template. It also has to come before the first use of
// Debug<Point>.
template <> struct velk::core::fmt::Debug<Point> {
  static Result fmt(const Point &p, Formatter &f) {
    return f.debug_struct("Point").field("x", p.x).field("y", p.y).finish();
  }
};

namespace {

// Renders one format twice, once into a model that receives every call and once into the same
// model behind a lent buffer, and then compares the final states. The format is a template
// argument because velk::write takes it that way.
template <fmt::FormatString S, class... A>
void expect_lending_like_every_call(size_t cap, const A &...args) {
  SCOPED_TRACE(testing::Message() << S.text << " into " << cap << " bytes");
  BufferModel plain{cap, {}, {}, {}};
  ASSERT_TRUE(velk::write<S>(fmt::Write::from(plain), args...).is_ok());
  LendingBuffer lent(cap);
  ASSERT_TRUE(
      velk::write<S>(fmt::Write::collecting(lent.spare), args...).is_ok());
  // Text written in place since the last lend() exists only in bytes. Without this step the
  // comparison of buffered text would miss the end of the rendering.
  lent.take_back();
  EXPECT_EQ(lent.model.slow, plain.slow);
  EXPECT_EQ(lent.model.moved_out, plain.moved_out);
  EXPECT_EQ(lent.model.buffered, plain.buffered);
}

TEST(FormatterSpare, LentRoomEndsAsEveryCallWould) {
  const Point p{-3, 2.5};
  // At capacity 1 no non-empty text fits, so each one takes the slow path. At 1000 each of these
  // renderings fits whole and the slow path is not used. The sizes between make the buffer run
  // full at different points inside fills, numbers and literals.
  for (size_t cap : {size_t{1}, size_t{2}, size_t{5}, size_t{8}, size_t{13},
                     size_t{64}, size_t{1000}}) {
    expect_lending_like_every_call<"{:>24}|{:<10}|{}">(cap, Str("formatter"),
                                                       Str("engine"), 7);
    // Fills of one, two and four bytes. A multi-byte fill can find some free space that is still
    // too small for it, and must then move whole to the slow path instead of being split.
    expect_lending_like_every_call<"[{:*^9}] [{:\u00e9>7}] [{:\U0001F600<5}]">(
        cap, Str("ab"), 42, Char(U'x'));
    expect_lending_like_every_call<"{:+08} {:#010x} {:^7}">(cap, -42, 255u,
                                                            true);
    expect_lending_like_every_call<"{} {:?} {:.3} {:>12.2} {:e} {:.0e}">(
        cap, 0.1, 1e16, -2.5, 1234.5678, 1234.5, 5e-7);
    expect_lending_like_every_call<"{:010.3} {:<9?} {:+}">(cap, -1.5, 1.0, 0.0);
    // With 70 decimals the first value takes 72 bytes, "0." and the digits, which is longer than
    // each capacity here except 1000. It also contains a long run of zeros.
    expect_lending_like_every_call<"{:.70} {:e}">(cap, 1e-60, 1e300);
    expect_lending_like_every_call<"{:?}\n{:#?}">(cap, p, p);
  }
}

// What a user's sink sees is untouched by the library's collecting sinks:
// through velk::write it still gets one write_char per fill character and a
// float part by part.
TEST(FormatterSpare, UserSinkStillSeesEveryCall) {
  RecordingSink sink;
  ASSERT_TRUE(velk::write<"{:*>6.2}|{:-<4}">(sink, 1.5, Str("ab")).is_ok());
  // The value 1.5 with precision 2 is "1.50", four columns, so width 6 gives two stars. The number
  // then arrives as "1", "." and "50", three separate writes, and the two dashes after "ab" are
  // separate calls too.
  EXPECT_EQ(sink.calls,
            (std::vector<std::string>{"c:*", "c:*", "s:1", "s:.", "s:50", "s:|",
                                      "s:ab", "c:-", "c:-"}));
}

// The largest value a 16-bit width can hold. The one-character text ends up at index 65534 behind
// 65534 spaces, so a fill count that wrapped or was cut short would show.
TEST(FormatterPad, Width65535IsAccepted) {
  std::string out = pad("x", options(RIGHT | SPACE | W, 65535));
  ASSERT_EQ(out.size(), 65535u);
  EXPECT_EQ(out.back(), 'x');
  EXPECT_EQ(out.find_first_not_of(' '), 65534u);
}

// A string whose last sequence is cut short must not be read past its end.
TEST(FormatterPad, TruncatedSequenceStaysInBounds) {
  // With precision 3, the letters use up two characters and the broken sequence starts the third,
  // so all four bytes are expected back. The text goes through view() to fix the length at exactly
  // those bytes.
  std::string s = "ab\xF0\x9F"; // a four-byte lead with only two bytes left
  EXPECT_EQ(pad(view(s), options(UNSPEC | SPACE | P, 0, 3)), s);
}

// The sign travels apart from the digits: digits is the magnitude, and nonneg decides whether a
// minus is written. The prefix is always supplied but appears only when the alternate flag is set.
struct IntegralCase {
  bool nonneg;
  const char *prefix;
  const char *digits;
  uint32_t flags;
  uint16_t width;
  const char *expected;
};

// Sign and prefix count toward the width, and under zero padding they come before the zeros: "0x"
// and "ff" in width 6 leave two columns, giving "0x00ff". With ordinary fill they stay attached to
// the digits instead, so centring "-12" in width 6 puts one space before and two after.
const IntegralCase INTEGRAL_CASES[] = {
    {true, "", "12", UNSPEC | SPACE | W, 5, "   12"}, // numbers default right
    {true, "", "5", UNSPEC | SPACE | flags::SIGN_PLUS, 0, "+5"},
    {true, "", "5",
     UNSPEC | SPACE | W | flags::SIGN_PLUS | flags::SIGN_AWARE_ZERO_PAD, 5,
     "+0005"},
    {false, "", "5", UNSPEC | SPACE | W | flags::SIGN_AWARE_ZERO_PAD, 5,
     "-0005"},
    {true, "0x", "ff",
     UNSPEC | SPACE | W | flags::ALTERNATE | flags::SIGN_AWARE_ZERO_PAD, 6,
     "0x00ff"},
    // Zero padding overrides alignment and fill.
    {true, "", "7", LEFT | '*' | W | flags::SIGN_AWARE_ZERO_PAD, 5, "00007"},
    {true, "", "7", RIGHT | '*' | W, 4, "***7"},
    {false, "", "12", CENTER | SPACE | W, 6, " -12  "},
    {false, "", "12", LEFT | SPACE | W, 6, "-12   "},
    {true, "0x", "ff", UNSPEC | SPACE, 0, "ff"}, // prefix only when alternate
    {true, "0x", "ff", RIGHT | SPACE | W | flags::ALTERNATE, 6, "  0xff"},
    {false, "0b", "1", UNSPEC | SPACE | W | flags::ALTERNATE, 2, "-0b1"},
    // The prefix counts in characters.
    {true, "\xC3\xBC", "1", UNSPEC | SPACE | W | flags::ALTERNATE, 4,
     "  \xC3\xBC"
     "1"},
    {true, "", "123456", UNSPEC | SPACE | W | flags::SIGN_AWARE_ZERO_PAD, 3,
     "123456"},
};

TEST(FormatterPadIntegral, HandWorkedCases) {
  for (const IntegralCase &c : INTEGRAL_CASES) {
    SCOPED_TRACE(c.expected);
    StringSink sink;
    fmt::Formatter f(fmt::Write::from(sink), options(c.flags, c.width));
    ASSERT_TRUE(
        f.pad_integral(c.nonneg, velk::Str(c.prefix), velk::Str(c.digits))
            .is_ok());
    EXPECT_EQ(sink.out, c.expected);
    // Zero padding changes the options only while it writes.
    EXPECT_EQ(f.options(), options(c.flags, c.width));
  }
}

// Signs, zero padding and alignment of decimal and hexadecimal numbers agree
// with printf.
TEST(FormatterPadIntegral, MatchesSnprintf) {
  const long values[] = {0, 7, -7, 255, -4096, 123456789};
  for (long v : values) {
    for (int width = 0; width <= 14; width += 2) {
      // Pairs a flag word with the printf format that should give the same text. The hex field
      // selects the digit base, the prefix and which values are tried.
      struct Form {
        uint32_t fl;
        const char *c_format;
        bool hex;
      };
      const Form forms[] = {
          {RIGHT, "%*ld", false},
          {LEFT, "%-*ld", false},
          {UNSPEC | flags::SIGN_PLUS, "%+*ld", false},
          {UNSPEC | flags::SIGN_AWARE_ZERO_PAD, "%0*ld", false},
          {UNSPEC | flags::SIGN_PLUS | flags::SIGN_AWARE_ZERO_PAD, "%+0*ld",
           false},
          {UNSPEC | flags::ALTERNATE | flags::SIGN_AWARE_ZERO_PAD, "%#0*lx",
           true},
          {LEFT | flags::ALTERNATE, "%-#*lx", true},
      };
      for (const Form &form : forms) {
        // Negative values are skipped as well, because %lx would print the two's complement bit
        // pattern, whereas pad_integral is given a sign and a magnitude.
        if (form.hex && v <= 0)
          continue; // C drops "0x" for 0
        char expected[64];
        std::snprintf(expected, sizeof expected, form.c_format, width, v);
        char digits[32];
        // Negates in unsigned arithmetic, where wrapping is defined, so -7 gives 7 and even the
        // most negative long would not overflow.
        unsigned long magnitude = v < 0 ? 0ul - static_cast<unsigned long>(v)
                                        : static_cast<unsigned long>(v);
        // Produces bare digits without sign or prefix. Those are left to pad_integral, so the
        // comparison covers its placement of them and not just the padding.
        std::snprintf(digits, sizeof digits, form.hex ? "%lx" : "%lu",
                      magnitude);
        SCOPED_TRACE(testing::Message()
                     << form.c_format << " width " << width << " value " << v);
        StringSink sink;
        fmt::Formatter f(
            fmt::Write::from(sink),
            options(form.fl | SPACE | W, static_cast<uint16_t>(width)));
        ASSERT_TRUE(
            f.pad_integral(v >= 0, velk::Str(form.hex ? "0x" : ""), digits)
                .is_ok());
        EXPECT_EQ(sink.out, expected);
      }
    }
  }
}

// The options ask for a centred arrow, but neither the alignment nor the fill shows in the result.
// "-7" takes two of the four columns, so two zeros follow the sign, one write_char each on this
// sink.
TEST(FormatterPadIntegral, ZeroPaddingIgnoresFillCharacter) {
  RecordingSink sink;
  fmt::Formatter f(
      fmt::Write::from(sink),
      options(CENTER | U'\u2192' | W | flags::SIGN_AWARE_ZERO_PAD, 4));
  ASSERT_TRUE(f.pad_integral(false, "", "7").is_ok());
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"c:-", "c:0", "c:0", "s:7"}));
}

// The parts spell "1.", three zeros and 25, together "1.00025" in seven columns. The character
// array is static so that the text behind the first part still exists after the function returns.
std::vector<fmt::FormatPart> sample_parts() {
  static const char one[] = "1.";
  return {fmt::FormatPart::bytes(Str(one)), fmt::FormatPart::zero(3),
          fmt::FormatPart::number(25)};
}

// Here the sign is ready-made text, possibly empty, and is not derived from the sign flags.
struct PartsCase {
  const char *sign;
  uint32_t flags;
  uint16_t width;
  const char *expected;
};

// The sign counts toward the width: "-1.00025" takes eight columns, so zero padding to 10 puts two
// zeros between sign and number even where left alignment and a star are set. Centring in 11
// leaves three columns, one before and two after. Widths below the length change nothing.
const PartsCase PARTS_CASES[] = {
    {"-", UNSPEC | SPACE, 0, "-1.00025"},
    {"-", UNSPEC | SPACE | W, 10, "  -1.00025"}, // unspecified is right
    {"-", LEFT | SPACE | W, 10, "-1.00025  "},
    {"-", CENTER | '*' | W, 11, "*-1.00025**"},
    {"-", LEFT | '*' | W | flags::SIGN_AWARE_ZERO_PAD, 10, "-001.00025"},
    {"", UNSPEC | SPACE | W | flags::SIGN_AWARE_ZERO_PAD, 9, "001.00025"},
    {"+", UNSPEC | SPACE | W, 4, "+1.00025"},
    {"+", UNSPEC | SPACE | W | flags::SIGN_AWARE_ZERO_PAD, 1, "+1.00025"},
};

TEST(FormatterPadFormattedParts, HandWorkedCases) {
  std::vector<fmt::FormatPart> parts = sample_parts();
  for (const PartsCase &c : PARTS_CASES) {
    SCOPED_TRACE(c.expected);
    StringSink sink;
    fmt::Formatter f(fmt::Write::from(sink), options(c.flags, c.width));
    fmt::FormattedParts fp{velk::Str(c.sign), {parts.data(), parts.size()}};
    ASSERT_TRUE(f.pad_formatted_parts(fp).is_ok());
    EXPECT_EQ(sink.out, c.expected);
    // Zero padding works with a temporary fill and alignment, so the options must be back to their
    // original values once the call returns.
    EXPECT_EQ(f.options(), options(c.flags, c.width));
  }
}

TEST(FormatterWriteFormattedParts, NumbersRenderInDecimal) {
  // The counter is wider than the 16-bit values it covers. A uint16_t would wrap from 65535 to 0
  // and the loop would never end. Zero must report one digit, since it is written as "0".
  for (uint32_t v = 0; v <= 0xFFFF; ++v) {
    auto n = static_cast<uint16_t>(v);
    ASSERT_EQ(fmt::FormatPart::num_digits(n), std::to_string(v).size()) << v;
  }
  // Values on both sides of each power of ten, where the number of digits changes, plus the two
  // ends of the range.
  const uint16_t samples[] = {0,   1,    9,    10,    99,   100,
                              999, 1000, 9999, 10000, 65535};
  for (uint16_t v : samples) {
    StringSink sink;
    fmt::FormatPart part = fmt::FormatPart::number(v);
    ASSERT_TRUE(fmt::Formatter::write_formatted_parts(
                    fmt::Write::from(sink), fmt::FormattedParts{"", {&part, 1}})
                    .is_ok());
    EXPECT_EQ(sink.out, std::to_string(v));
  }
}

TEST(FormatterWriteFormattedParts, ZeroRunsAreWrittenInChunksOf64) {
  // Lists the expected length of each write_str. A run of 129 zeros becomes 64, 64 and 1; a count
  // of 0 makes no write, and an exact multiple of 64 leaves no empty write at the end.
  struct ZeroCase {
    size_t count;
    std::vector<size_t> writes;
  };
  const ZeroCase cases[] = {{0, {}},
                            {1, {1}},
                            {63, {63}},
                            {64, {64}},
                            {65, {64, 1}},
                            {128, {64, 64}},
                            {129, {64, 64, 1}},
                            {200, {64, 64, 64, 8}}};
  for (const ZeroCase &c : cases) {
    SCOPED_TRACE(c.count);
    RecordingSink sink;
    fmt::FormatPart part = fmt::FormatPart::zero(c.count);
    ASSERT_TRUE(fmt::Formatter::write_formatted_parts(
                    fmt::Write::from(sink), fmt::FormattedParts{"", {&part, 1}})
                    .is_ok());
    EXPECT_EQ(sink.out, std::string(c.count, '0'));
    // Each record starts with a two-character tag, so two is subtracted to get the number of bytes
    // written.
    std::vector<size_t> writes;
    for (const std::string &call : sink.calls)
      writes.push_back(call.size() - 2);
    EXPECT_EQ(writes, c.writes);
  }
}

// A collecting sink takes the whole rendering in one write_str: after the
// sign and the fill when zero padding writes those first, and part by part
// as any sink beyond 512 bytes. The text is the same either way.
TEST(FormatterPadFormattedParts, CollectingSinkTakesTheRenderingWhole) {
  static const char point[] = "0.";
  static const char digits[] = "25";
  struct WholeCase {
    const char *sign;
    size_t zeros;
    uint32_t flags;
    uint16_t width;
    std::vector<std::string> collected; // "s:<n>": a write_str of n bytes
  };
  // The limit applies to the whole rendering: with a sign, "0." and "25", 507 zeros make exactly
  // 512 bytes and one write, while 508 make 513 and go out part by part, the zeros as seven runs
  // of 64 and one of 60. In the zero-padded case eight columns in width 11 leave three zeros,
  // written between the sign and the remaining seven bytes.
  const WholeCase cases[] = {
      {"", 3, UNSPEC | SPACE, 0, {"s:7"}},
      {"-", 300, UNSPEC | SPACE, 0, {"s:305"}},
      {"-", 507, UNSPEC | SPACE, 0, {"s:512"}},
      {"-",
       508,
       UNSPEC | SPACE,
       0,
       {"s:1", "s:2", "s:64", "s:64", "s:64", "s:64", "s:64", "s:64", "s:64",
        "s:60", "s:2"}},
      {"+", 3, UNSPEC | '*' | W, 10, {"s:2", "s:8"}},
      {"-", 3, LEFT | '*' | W, 10, {"s:8", "s:2"}},
      {"-",
       3,
       UNSPEC | SPACE | W | flags::SIGN_AWARE_ZERO_PAD,
       11,
       {"s:1", "s:3", "s:7"}},
  };
  for (const WholeCase &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.sign << " " << c.zeros << " " << c.width);
    const fmt::FormatPart parts[] = {fmt::FormatPart::bytes(Str(point)),
                                     fmt::FormatPart::zero(c.zeros),
                                     fmt::FormatPart::bytes(Str(digits))};
    fmt::FormattedParts fp{Str(c.sign), {parts, 3}};

    // The plain sink gives the reference text, built from the same parts and options. Only the
    // grouping into calls may differ between the two.
    RecordingSink plain;
    fmt::Formatter pf(fmt::Write::from(plain), options(c.flags, c.width));
    ASSERT_TRUE(pf.pad_formatted_parts(fp).is_ok());

    RecordingSink collected;
    fmt::Write inner = fmt::Write::from(collected);
    fmt::Formatter cf(fmt::Write::collecting(inner), options(c.flags, c.width));
    ASSERT_TRUE(cf.pad_formatted_parts(fp).is_ok());

    EXPECT_EQ(collected.out, plain.out);
    EXPECT_EQ(cf.options(), options(c.flags, c.width));
    // Replaces each record's text by its length and keeps the tag. A write_char where a write_str
    // is expected would still fail, and failures stay readable for renderings of hundreds of
    // bytes.
    std::vector<std::string> sizes;
    for (const std::string &call : collected.calls)
      sizes.push_back(call.substr(0, 2) + std::to_string(call.size() - 2));
    EXPECT_EQ(sizes, c.collected);
  }
}

TEST(FormatterPadFormattedParts, StopsAtTheFirstSinkError) {
  std::vector<fmt::FormatPart> parts = sample_parts();
  // Two writes succeed, the sign and "1.", and the third, the run of zeros, is refused. It counts
  // as a call but adds no text, and the last part is not attempted.
  FailingSink sink{2};
  fmt::Formatter f(fmt::Write::from(sink), options(UNSPEC | SPACE, 0));
  EXPECT_TRUE(
      f.pad_formatted_parts({"-", {parts.data(), parts.size()}}).is_err());
  EXPECT_EQ(sink.out, "-1.");
  EXPECT_EQ(sink.calls, 3u);
}

struct OptionsCase {
  uint32_t flags;
  Char fill;
  int align; // -1 unspecified, else the Alignment value
  bool plus, minus, alternate, zero_pad, lower_hex, upper_hex;
};

// Some words are written as plain numbers and others are built from the named flags, so both the
// bit layout and the constants are checked. 0x10FFFF is the highest Unicode code point and shows
// that such a fill does not spill into the flags above it.
const OptionsCase OPTIONS_CASES[] = {
    {flags::DEFAULT, U' ', -1, false, false, false, false, false, false},
    {0xE9800020, U' ', -1, false, false, true, true, false, false},
    {0x88000030, U'0', 0, false, false, false, false, false, false},
    {flags::ALWAYS_SET | flags::ALIGN_CENTER | flags::SIGN_PLUS |
         flags::DEBUG_LOWER_HEX | 0x10FFFF,
     U'\U0010FFFF', 2, true, false, false, false, true, false},
    {flags::ALWAYS_SET | flags::ALIGN_RIGHT | flags::SIGN_MINUS |
         flags::DEBUG_UPPER_HEX | '*',
     U'*', 1, false, true, false, false, false, true},
};

TEST(FormattingOptions, AccessorsReadTheFlagWord) {
  for (const OptionsCase &c : OPTIONS_CASES) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags);
    StringSink sink;
    // Width 7 and precision 3 are stored for each case, whether or not the flag word announces
    // them. The accessors must go by the bits and not by the stored numbers being non-zero.
    fmt::Formatter f(fmt::Write::from(sink), options(c.flags, 7, 3));
    EXPECT_EQ(f.fill(), c.fill);
    EXPECT_EQ(f.options().get_fill(), c.fill);
    // An unspecified alignment reads as an empty option, which must not be dereferenced, so that
    // case is checked on its own.
    if (c.align < 0)
      EXPECT_TRUE(f.align().is_none());
    else
      EXPECT_EQ(static_cast<int>(*f.align()), c.align);
    EXPECT_EQ(f.sign_plus(), c.plus);
    EXPECT_EQ(f.sign_minus(), c.minus);
    EXPECT_EQ(f.alternate(), c.alternate);
    EXPECT_EQ(f.sign_aware_zero_pad(), c.zero_pad);
    EXPECT_EQ(f.debug_lower_hex(), c.lower_hex);
    EXPECT_EQ(f.debug_upper_hex(), c.upper_hex);
    bool has_width = (c.flags & flags::WIDTH) != 0;
    EXPECT_EQ(f.width().is_some(), has_width);
    if (has_width) {
      EXPECT_EQ(*f.width(), 7u);
      EXPECT_EQ(*f.options().get_width(), 7u);
    }
    // None of the words in the table sets the precision bit, so the stored 3 must stay hidden.
    EXPECT_TRUE(f.precision().is_none());
  }
}

TEST(FormattingOptions, FreshOptionsAndSettersRoundTrip) {
  StringSink sink;
  fmt::Formatter fresh{fmt::Write::from(sink)};
  // Compared with a literal and not with the named default, so that a change to the constants
  // themselves is noticed.
  EXPECT_EQ(fresh.options().flags, 0xE0000020u);
  EXPECT_EQ(fresh.options().width, 0);
  EXPECT_EQ(fresh.options().precision, 0);

  fmt::FormattingOptions o;
  o.fill(U'\u2192')
      .align(velk::Some(fmt::Alignment::Center))
      .sign(velk::Some(fmt::Sign::Plus))
      .alternate(true)
      .sign_aware_zero_pad(true)
      .debug_upper_hex(true)
      .set_width(velk::Some(uint16_t{12}))
      .set_precision(velk::Some(uint16_t{4}));
  // Setting a width or precision must store the number and also raise its presence bit. The fill
  // and the alignment replace the defaults instead of being or-ed onto them.
  EXPECT_EQ(o.flags, flags::ALWAYS_SET | flags::ALIGN_CENTER | 0x2192 |
                         flags::SIGN_PLUS | flags::ALTERNATE |
                         flags::SIGN_AWARE_ZERO_PAD | flags::DEBUG_UPPER_HEX |
                         flags::WIDTH | flags::PRECISION);
  EXPECT_EQ(o.width, 12);
  EXPECT_EQ(o.precision, 4);
  // Undoes each setting on the same object. A new sign replaces the old one, so the plus bit must
  // be gone, and passing None clears both the presence bit and the stored number, which is why
  // width and precision read 0 again.
  o.sign(velk::Some(fmt::Sign::Minus))
      .align(velk::None)
      .set_width(velk::None)
      .set_precision(velk::None)
      .alternate(false)
      .sign_aware_zero_pad(false)
      .debug_upper_hex(false)
      .fill(U' ');
  EXPECT_EQ(o.flags, flags::DEFAULT | flags::SIGN_MINUS);
  EXPECT_EQ(o.width, 0);
  EXPECT_EQ(o.precision, 0);
  EXPECT_TRUE(o.get_sign().is_some());
}

// Calls the trait's fmt directly with given options, with no format string involved. The trait is
// a template parameter so that one helper serves both Display and Debug.
template <template <class> class Trait, class T>
std::string render(const T &value, fmt::FormattingOptions o = {}) {
  StringSink sink;
  fmt::Formatter f(fmt::Write::from(sink), o);
  EXPECT_TRUE(Trait<T>::fmt(value, f).is_ok());
  return sink.out;
}

TEST(BasicDisplay, TextBooleansUnitAndError) {
  const fmt::FormattingOptions right6 = options(RIGHT | '.' | W, 6);
  EXPECT_EQ(render<fmt::Display>(Str("ab")), "ab");
  EXPECT_EQ(render<fmt::Display>(Str("ab"), right6), "....ab");
  EXPECT_EQ(render<fmt::Display>(true), "true");
  EXPECT_EQ(render<fmt::Display>(false, right6), ".false");
  EXPECT_EQ(render<fmt::Debug>(false, right6), ".false");
  EXPECT_EQ(render<fmt::Debug>(velk::Unit{}, right6), "....()");
  EXPECT_EQ(render<fmt::Display>(velk::Unit{}), "()");
  EXPECT_EQ(render<fmt::Display>(fmt::Error{}),
            "an error occurred when formatting an argument");
  // The error's message is padded and cut like any string: precision 8 keeps its first eight
  // characters.
  EXPECT_EQ(
      render<fmt::Display>(fmt::Error{}, options(UNSPEC | SPACE | P, 0, 8)),
      "an error");
  // Debug of the error ignores padding.
  EXPECT_EQ(render<fmt::Debug>(fmt::Error{}, right6), "Error");
}

TEST(CharDisplay, WithoutOptionsIsOneWriteChar) {
  RecordingSink sink;
  fmt::Formatter f(fmt::Write::from(sink));
  ASSERT_TRUE(fmt::Display<Char>::fmt(U'\u00E9', f).is_ok());
  // With no width or precision the character goes out as a single write_char, not as a
  // one-character string. The tag in the record is what tells the two apart.
  EXPECT_EQ(sink.calls, std::vector<std::string>{"c:\xC3\xA9"});
}

TEST(CharDisplay, WidthAndPrecisionPadLikeAString) {
  struct CharCase {
    Char c;
    uint32_t flags;
    uint16_t width, precision;
    const char *expected;
  };
  // Once a width or precision is given, the character behaves as a string of length one. Precision
  // 0 removes it, and together with width 3 it leaves three spaces; a precision of 5 has nothing
  // to cut.
  const CharCase cases[] = {
      {U'\u00E9', RIGHT | SPACE | W, 3, 0, "  \xC3\xA9"},
      {U'x', UNSPEC | SPACE | P, 0, 0, ""},
      {U'x', UNSPEC | SPACE | W | P, 3, 0, "   "},
      {U'\U0001F600', CENTER | '-' | W, 3, 0, "-\xF0\x9F\x98\x80-"},
      {U'x', UNSPEC | SPACE | P, 0, 5, "x"},
  };
  for (const CharCase &c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(render<fmt::Display>(c.c, options(c.flags, c.width, c.precision)),
              c.expected);
  }
}

// The default write_char hands the UTF-8 encoding to write_str.
TEST(WriteInterface, DefaultWriteCharEncodesUtf8) {
  // One character for each encoded length from one to four bytes.
  const Char chars[] = {U'a', U'\u00E9', U'\u20AC', U'\U0001F600'};
  for (Char c : chars) {
    StringSink sink;
    fmt::Write w = fmt::Write::from(sink);
    ASSERT_TRUE(w.write_char(c).is_ok());
    char enc[4];
    size_t n =
        velk::core::char_::encode_utf8(c, reinterpret_cast<uint8_t *>(enc));
    EXPECT_EQ(sink.out, std::string(enc, n));
  }
}

TEST(WriteInterface, FormatterForwardsToItsSink) {
  RecordingSink sink;
  // The width and fill are set to show that they have no effect here. Text written through a
  // formatter used as a sink passes on unpadded; only the padding operations read the options.
  fmt::Formatter f(fmt::Write::from(sink), options(RIGHT | '*' | W, 9));
  fmt::Write w = fmt::Write::from(f);
  ASSERT_TRUE(w.write_str("ab").is_ok());
  ASSERT_TRUE(w.write_char(U'c').is_ok());
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"s:ab", "c:c"}));
}

} // namespace
