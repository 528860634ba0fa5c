// The Debug form of Duration: unit choice, fraction digits, rounding under a
// precision, the sign flag, and padding by width, fill and alignment.
#include "core/src/time.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/src/fmt/formatter.h"
#include "tests/support/fmt_render.h"

namespace {

using velk::core::fmt::Alignment;
using velk::core::fmt::Formatter;
using velk::core::fmt::FormattingOptions;
using velk::core::fmt::Sign;
using velk::core::fmt::Write;
using velk::core::time::Duration;
namespace fmt = velk::core::fmt;

constexpr uint64_t U64_MAX = std::numeric_limits<uint64_t>::max();
// Marks an option that is left unset. Zero cannot serve, because a precision of 0 and a width of 0
// are settings with rows of their own.
constexpr int NONE = -1;

struct DebugCase {
  uint64_t secs;
  uint32_t nanos;
  int precision;
  int width;
  char align; // '<', '>', '^' or 0 for none
  bool plus;
  velk::Char fill;
  const char *want;
};

// Turns a table row into formatter options. Precision, width, alignment and sign are set only when
// the row asks for them, so the other rows exercise the formatter's defaults. The fill is set in
// each case, with a space in rows that do not test it.
FormattingOptions options_of(const DebugCase &c) {
  FormattingOptions o;
  if (c.precision != NONE)
    o.set_precision(velk::Some(static_cast<uint16_t>(c.precision)));
  if (c.width != NONE)
    o.set_width(velk::Some(static_cast<uint16_t>(c.width)));
  if (c.align == '<')
    o.align(velk::Some(Alignment::Left));
  if (c.align == '>')
    o.align(velk::Some(Alignment::Right));
  if (c.align == '^')
    o.align(velk::Some(Alignment::Center));
  if (c.plus)
    o.sign(velk::Some(Sign::Plus));
  o.fill(c.fill);
  return o;
}

std::string render(const DebugCase &c) {
  return velk_test::render<fmt::Debug>(Duration(c.secs, c.nanos),
                                       options_of(c));
}

// The unit is the largest one that fits at least once: 999 ns stays in nanoseconds and 1,000 ns
// becomes 1µs. The fraction keeps its inner zeros and loses the trailing ones, so 1,001 ns reads
// 1.001µs and 1,500 ns reads 1.5µs. The last row holds the largest value the type can represent.
constexpr DebugCase UNIT_CASES[] = {
    {0, 0, NONE, NONE, 0, false, ' ', "0ns"},
    {0, 5, NONE, NONE, 0, false, ' ', "5ns"},
    {0, 999, NONE, NONE, 0, false, ' ', "999ns"},
    {0, 1'000, NONE, NONE, 0, false, ' ', "1\u00B5s"},
    {0, 1'500, NONE, NONE, 0, false, ' ', "1.5\u00B5s"},
    {0, 1'001, NONE, NONE, 0, false, ' ', "1.001\u00B5s"},
    {0, 1'000'000, NONE, NONE, 0, false, ' ', "1ms"},
    {0, 1'500'000, NONE, NONE, 0, false, ' ', "1.5ms"},
    {0, 10'000'000, NONE, NONE, 0, false, ' ', "10ms"},
    {0, 123'456'789, NONE, NONE, 0, false, ' ', "123.456789ms"},
    {0, 999'999'500, NONE, NONE, 0, false, ' ', "999.9995ms"},
    {1, 0, NONE, NONE, 0, false, ' ', "1s"},
    {1, 500'000'000, NONE, NONE, 0, false, ' ', "1.5s"},
    {1, 1, NONE, NONE, 0, false, ' ', "1.000000001s"},
    {10, 0, NONE, NONE, 0, false, ' ', "10s"},
    {U64_MAX, 999'999'999, NONE, NONE, 0, false, ' ',
     "18446744073709551615.999999999s"},
};

// The unit is chosen before rounding, so 999.9995ms at three digits becomes 1000.000ms and not
// 1.000s. Only the first dropped digit decides: 2.045s at one digit gives 2.0s, because 4 rounds
// down and the 5 behind it does not carry forward. Rounding U64_MAX seconds up gives 2^64, a
// number that uint64_t cannot hold, so the text must still come out right there.
constexpr DebugCase PRECISION_CASES[] = {
    {1, 0, 3, NONE, 0, false, ' ', "1.000s"},
    {1, 500'000'000, 12, NONE, 0, false, ' ', "1.500000000000s"},
    {1, 500'000'000, 1, NONE, 0, false, ' ', "1.5s"},
    {0, 1'500'000, 10, NONE, 0, false, ' ', "1.5000000000ms"},
    {0, 0, 2, NONE, 0, false, ' ', "0.00ns"},
    {0, 7, 0, NONE, 0, false, ' ', "7ns"},
    // Rounding half up, carrying through nines into the integer part.
    {1, 999'999'999, 2, NONE, 0, false, ' ', "2.00s"},
    {1, 500'000'000, 0, NONE, 0, false, ' ', "2s"},
    {1, 499'999'999, 0, NONE, 0, false, ' ', "1s"},
    {0, 1'499'999, 0, NONE, 0, false, ' ', "1ms"},
    {0, 999'999'500, 3, NONE, 0, false, ' ', "1000.000ms"},
    {0, 999'999'499, 3, NONE, 0, false, ' ', "999.999ms"},
    {0, 1'250, 1, NONE, 0, false, ' ', "1.3\u00B5s"},
    {0, 1'249, 1, NONE, 0, false, ' ', "1.2\u00B5s"},
    {2, 50'000'000, 1, NONE, 0, false, ' ', "2.1s"},
    {2, 45'000'000, 1, NONE, 0, false, ' ', "2.0s"},
    {0, 999'999'999, 8, NONE, 0, false, ' ', "999.99999900ms"},
    {U64_MAX, 999'999'999, 0, NONE, 0, false, ' ', "18446744073709551616s"},
    {U64_MAX, 999'999'999, 3, NONE, 0, false, ' ', "18446744073709551616.000s"},
    {U64_MAX, 999'999'999, 9, NONE, 0, false, ' ',
     "18446744073709551615.999999999s"},
};

// Without an alignment the text goes to the left. Centring puts the odd fill character on the
// right: 1.5s in width 9 leaves five, two before and three after. Width counts characters and not
// bytes, which the rows with a two-byte fill and with µ check.
constexpr DebugCase PADDING_CASES[] = {
    {1, 500'000'000, NONE, NONE, 0, true, ' ', "+1.5s"},
    {0, 0, NONE, NONE, 0, true, ' ', "+0ns"},
    {1, 500'000'000, NONE, 10, 0, false, ' ', "1.5s      "},
    {1, 500'000'000, NONE, 10, '<', false, ' ', "1.5s      "},
    {1, 500'000'000, NONE, 10, '>', false, ' ', "      1.5s"},
    {1, 500'000'000, NONE, 10, '^', false, ' ', "   1.5s   "},
    {1, 500'000'000, NONE, 9, '^', false, ' ', "  1.5s   "},
    {1, 500'000'000, NONE, 10, '>', false, '*', "******1.5s"},
    {1, 500'000'000, NONE, 8, '^', false, U'\u00E9',
     "\u00E9\u00E91.5s\u00E9\u00E9"},
    // Five characters, six bytes: one fill to reach width 6.
    {0, 1'500, NONE, 6, '>', false, '-', "-1.5\u00B5s"},
    {0, 1'500, NONE, 5, '>', false, '-', "1.5\u00B5s"},
    // Width at or below the length writes the text alone.
    {1, 500'000'000, NONE, 4, '>', false, '*', "1.5s"},
    {1, 500'000'000, NONE, 0, '>', false, '*', "1.5s"},
    // Sign, precision digits and the carry literal all count.
    {1, 500'000'000, NONE, 6, '>', true, '*', "*+1.5s"},
    {1, 0, 3, 8, '>', false, '*', "**1.000s"},
    {1, 500'000'000, 12, 17, '^', false, '*', "*1.500000000000s*"},
    {U64_MAX, 999'999'999, 0, 23, '>', false, '*', "**18446744073709551616s"},
};

// Runs the rows of one table. The trace names the inputs of a failing row, and since EXPECT_EQ
// does not stop the loop, one run shows each row that differs.
void check_table(const DebugCase *cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const DebugCase &c = cases[i];
    SCOPED_TRACE(std::to_string(c.secs) + "s " + std::to_string(c.nanos) +
                 "ns prec " + std::to_string(c.precision) + " width " +
                 std::to_string(c.width));
    EXPECT_EQ(render(c), c.want);
  }
}

TEST(DurationDebug, ChoosesTheUnitAndDropsTrailingZeros) {
  check_table(UNIT_CASES, std::size(UNIT_CASES));
}

TEST(DurationDebug, PrecisionFixesDigitsAndRoundsHalfUp) {
  check_table(PRECISION_CASES, std::size(PRECISION_CASES));
}

TEST(DurationDebug, SignWidthFillAndAlignment) {
  check_table(PADDING_CASES, std::size(PADDING_CASES));
}

TEST(DurationDebug, StopsAtTheFirstWriteError) {
  // Fill before and after, sign, integer, point, digits, zeros and suffix:
  // a failure at each of the writes the rendering makes.
  const DebugCase c = {1, 500'000'000, 12, 24, '^', true, '*', ""};
  // The first run has no write limit and fixes the reference text for the loop below. Twelve
  // digits exceed the nine a Duration stores, so zeros have to be appended, and the 16 characters
  // of text in width 24 leave four fills on each side. The want field of this row is not read.
  velk_test::StringSink full;
  Formatter ff(Write::from(full), options_of(c));
  ASSERT_TRUE(fmt::Debug<Duration>::fmt(Duration(c.secs, c.nanos), ff).is_ok());
  ASSERT_EQ(full.out, "****+1.500000000000s****");

  // Each round lets one more write through than the round before, so the failure moves step by
  // step through the rendering. The loop has no condition of its own: it ends when a round
  // succeeds, or at the assertion on budget.
  for (int budget = 0;; ++budget) {
    SCOPED_TRACE(budget);
    // A new sink and formatter for each round, so that output and call count start from nothing.
    velk_test::FailingSink sink(static_cast<size_t>(budget));
    Formatter f(Write::from(sink), options_of(c));
    fmt::Result r = fmt::Debug<Duration>::fmt(Duration(c.secs, c.nanos), f);
    if (r.is_ok()) {
      // The first round with enough budget must produce the same text as the unlimited run.
      EXPECT_EQ(sink.out, full.out);
      break;
    }
    // Everything written before the failure is a prefix of the full text,
    // and nothing is written after it.
    EXPECT_EQ(full.out.compare(0, sink.out.size(), sink.out), 0);
    // Strictly shorter: a rendering that reports an error must have left something unwritten.
    EXPECT_LT(sink.out.size(), full.out.size());
    // The writes that went through plus the one that failed. A higher count would mean that the
    // rendering went on after the error.
    EXPECT_EQ(sink.calls, static_cast<size_t>(budget) + 1);
    // Bounds the loop, which would otherwise run forever if an error were returned at each budget.
    ASSERT_LT(budget, 100) << "the rendering never succeeds";
  }
}

} // namespace
