// Floating-point formatting through the formatting traits and format
// strings: the documented renderings, signs and padding, and agreement with
// std::to_chars (shortest digits) and glibc's snprintf (a precision) over
// random and chosen values of the three types.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "core/src/fmt/float.h"
#include "core/src/num/parse.h"
#include "tests/support/float_oracle.h"
#include "tests/support/fmt_render.h"

namespace {

using velk::f16;
using velk_test::render;
namespace oracle = velk_test::float_oracle;

// Random sweeps are smaller where every instruction costs more.
constexpr int SCALE_DIVISOR =
    VELK_TEST_UNDER_EMULATOR ? 10 : (VELK_TEST_UNDER_SANITIZER ? 5 : 1);

double from_bits(uint64_t b) { return std::bit_cast<double>(b); }

// A null display marks a value whose plain decimal form is too long to spell out here, and that
// check is then skipped. The other two strings are compared for every case.
struct Rendering {
  double value;
  const char *display;
  const char *debug;
  const char *lower_exp;
};

TEST(FloatFormat, ShortestRenderingsOfChosenValues) {
  // The neighbouring cases pin where Debug changes form: 1e15 and 0.0001 stay in plain decimal,
  // 1e16 and 1e-5 go to an exponent, while Display writes all four out in full. Debug also adds
  // ".0" to whole numbers. Zero keeps its minus sign, but NaN loses it.
  const Rendering cases[] = {
      {0.1, "0.1", "0.1", "1e-1"},
      {1.0, "1", "1.0", "1e0"},
      {1e16, "10000000000000000", "1e16", "1e16"},
      {1e-5, "0.00001", "1e-5", "1e-5"},
      {0.0001, "0.0001", "0.0001", "1e-4"},
      {1e15, "1000000000000000", "1000000000000000.0", "1e15"},
      {-0.0, "-0", "-0.0", "-0e0"},
      {0.0, "0", "0.0", "0e0"},
      {1234.5, "1234.5", "1234.5", "1.2345e3"},
      {5e-324, nullptr, "5e-324", "5e-324"},
      {-INFINITY, "-inf", "-inf", "-inf"},
      {INFINITY, "inf", "inf", "inf"},
      {NAN, "NaN", "NaN", "NaN"},
      {-NAN, "NaN", "NaN", "NaN"},
      {999999999999999.9, "999999999999999.9", "999999999999999.9",
       "9.999999999999999e14"},
      {123456789012345680.0, "123456789012345680", "1.2345678901234568e17",
       "1.2345678901234568e17"},
      {2.2250738585072014e-308, nullptr, "2.2250738585072014e-308",
       "2.2250738585072014e-308"},
  };
  for (const Rendering &c : cases) {
    SCOPED_TRACE(c.debug);
    if (c.display != nullptr) {
      EXPECT_EQ(render<"{}">(c.value), c.display);
    }
    EXPECT_EQ(render<"{:?}">(c.value), c.debug);
    EXPECT_EQ(render<"{:e}">(c.value), c.lower_exp);
  }
  // The largest finite value: its 17 digits and 292 zeros.
  std::string max = render<"{}">(1.7976931348623157e308);
  EXPECT_EQ(max.size(), 309u);
  EXPECT_EQ(max.substr(0, 17), "17976931348623157");
  // Searching from index 17 for something other than '0' and finding nothing proves that the whole
  // tail is zeros.
  EXPECT_EQ(max.find_first_not_of('0', 17), std::string::npos);
  EXPECT_EQ(render<"{:E}">(1e-7), "1E-7");
  EXPECT_EQ(render<"{:E}">(1.5e300), "1.5E300");
}

// One fixed string serves both Display and Debug, since an explicit precision keeps Debug from
// using an exponent. In the exponent form the precision counts digits after the point, so one more
// significant digit is shown.
struct Precise {
  double value;
  int precision;
  const char *fixed;
  const char *exp;
};

TEST(FloatFormat, PrecisionRoundsHalfToEvenOnTheExactValue) {
  // Binary holds 0.125 and 0.375 exactly, so at two places both are true ties and go to the even
  // digit, 0.12 and 0.38. Rounding can also add a digit: 999.9996 at three places carries to
  // 1000.000, and 9.5 at none becomes 10, or 1e1 in exponent form. A negative value that rounds to
  // zero keeps its sign.
  const Precise cases[] = {
      {0.125, 2, "0.12", "1.25e-1"},
      {0.375, 2, "0.38", "3.75e-1"},
      {0.5, 0, "0", "5e-1"},
      {1.5, 0, "2", "2e0"},
      {2.5, 0, "2", "2e0"},
      {1e-10, 3, "0.000", "1.000e-10"},
      {0.96, 1, "1.0", "9.6e-1"},
      {9.5, 0, "10", "1e1"},
      {0.0006, 3, "0.001", "6.000e-4"},
      {0.0004, 3, "0.000", "4.000e-4"},
      {1234.5, 2, "1234.50", "1.23e3"},
      {0.0, 3, "0.000", "0.000e0"},
      {-0.0, 0, "-0", "-0e0"},
      {-0.001, 2, "-0.00", "-1.00e-3"},
      {999.9996, 3, "1000.000", "1.000e3"},
      {5e-324, 0, "0", "5e-324"},
      {INFINITY, 3, "inf", "inf"},
      {NAN, 3, "NaN", "NaN"},
  };
  for (const Precise &c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " precision " << c.precision);
    // The `.*` form consumes two arguments, the precision first and then the value.
    EXPECT_EQ(render<"{:.*}">(c.precision, c.value), c.fixed);
    EXPECT_EQ(render<"{:.*?}">(c.precision, c.value), c.fixed);
    EXPECT_EQ(render<"{:.*e}">(c.precision, c.value), c.exp);
  }
  EXPECT_EQ(render<"{:.2e}">(1234.5), "1.23e3");
  EXPECT_EQ(render<"{:.3E}">(1e-7), "1.000E-7");
  // A precision beyond every digit of the value pads with zeros.
  EXPECT_EQ(render<"{:.1100}">(0.5), "0.5" + std::string(1099, '0'));
  // The length is the leading 1, the point, 65535 zeros and "e0". That precision is the largest
  // that fits in 16 bits.
  EXPECT_EQ(render<"{:.65535e}">(1.0).size(), 1u + 1 + 65535 + 2);
}

// The text is rendered while the table is built, because a format string is a template argument
// and cannot be picked at run time from a field.
struct Padded {
  std::string text;
  const char *expected;
};

TEST(FloatFormat, SignsWidthFillAndZeroPaddingApplyToTheWholeRendering) {
  // Zero padding goes between the sign and the digits, so -1.5 in width 8 becomes "-00001.5",
  // while another fill such as '*' goes before the sign. NaN takes no sign even when one is
  // requested, infinity does. A width shorter than the text never cuts it, as 1234.5 in width 3
  // shows.
  const Padded cases[] = {
      {render<"{:08.1}">(-1.5), "-00001.5"},
      {render<"{:08}">(-1.5), "-00001.5"},
      {render<"{:+}">(0.0), "+0"},
      {render<"{:+}">(1.5), "+1.5"},
      {render<"{:+}">(-1.5), "-1.5"},
      {render<"{:+}">(NAN), "NaN"},
      {render<"{:+}">(INFINITY), "+inf"},
      {render<"{:+?}">(1.0), "+1.0"},
      {render<"{:+e}">(1.0), "+1e0"},
      {render<"{:+.2}">(0.0), "+0.00"},
      {render<"{:8}">(1.5), "     1.5"},
      {render<"{:<8}">(1.5), "1.5     "},
      {render<"{:^8}">(1.5), "  1.5   "},
      {render<"{:*>8}">(-1.5), "****-1.5"},
      {render<"{:+08.2e}">(1.5), "+01.50e0"},
      {render<"{:08}">(INFINITY), "00000inf"},
      {render<"{:08}">(-INFINITY), "-0000inf"},
      {render<"{:3}">(1234.5), "1234.5"},
      {render<"{:>6}">(NAN), "   NaN"},
  };
  for (const Padded &c : cases)
    EXPECT_EQ(c.text, c.expected);
}

TEST(FloatFormat, SinkErrorsEndTheRendering) {
  // Each limit from 0 to 3 has to produce an error, so rendering this value must take at least
  // four sink calls. The call count proves that nothing is written after the one that failed.
  for (size_t ok = 0; ok < 4; ++ok) {
    SCOPED_TRACE(ok);
    velk_test::FailingSink sink(ok);
    velk::core::fmt::Formatter f(velk::core::fmt::Write::from(sink));
    double v = -1234.5;
    EXPECT_TRUE(velk::core::fmt::Display<double>::fmt(v, f).is_err());
    EXPECT_EQ(sink.calls, ok + 1);
  }
}

// Shortest digits equal std::to_chars', except on an exact tie between two
// candidates, which this library breaks upwards.
template <class T> void expect_shortest_matches(T v) {
  // The exponent form shows the shortest digits without padding zeros, which makes it the one to
  // compare. An ASSERT here returns only from this helper, so the long sweeps test HasFatalFailure
  // after each call to stop at the first bad value.
  std::string ours = render<"{:e}">(v);
  // The digits read back as the same bits through this library's parser.
  T back = velk::parse<T>(velk::Str(ours.data(), ours.size())).unwrap();
  // Comparing bytes tells -0.0 from 0.0, which == would not. NaN must be filtered out by the
  // caller, since its text does not carry the payload bits.
  ASSERT_EQ(std::memcmp(&back, &v, sizeof(T)), 0) << ours;
  std::string ref = oracle::shortest_exp(v);
  // Once the digits agree, the plain form is checked against the reference digits laid out without
  // an exponent. After an accepted tie the digits differ from the reference, so that check does
  // not run.
  if (ours == ref) {
    ASSERT_EQ(render<"{}">(v), oracle::to_fixed(ref)) << ref;
    return;
  }
  ASSERT_TRUE(oracle::upper_of_tie(static_cast<double>(v), ours, ref))
      << "bits " << std::hex
      << std::bit_cast<std::make_unsigned_t<
             std::conditional_t<sizeof(T) == 8, int64_t, int32_t>>>(v)
      << ": ours " << ours << ", to_chars " << ref;
}

TEST(FloatFormat, ShortestMatchesToCharsOnRandom64BitPatterns) {
  // The fixed seed makes each run draw the same values, and the trace prints it with a failure.
  const uint64_t seed = 0x5eed'f10a'7001;
  std::mt19937_64 rng(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  const int count = 1'000'000 / SCALE_DIVISOR;
  for (int i = 0; i < count; ++i) {
    // Uniform bit patterns spread the values over all exponents, from subnormals to the largest
    // finite ones, where a uniform range of numbers would hardly reach the small ones.
    double v = from_bits(rng());
    if (std::isnan(v))
      continue;
    expect_shortest_matches(v);
    if (testing::Test::HasFatalFailure())
      return;
  }
}

TEST(FloatFormat, ShortestMatchesToCharsOnAStrideThrough32BitPatterns) {
  // A prime stride visits about a million (a hundred thousand under
  // emulation) patterns spread over every exponent; the exhaustive run
  // visits them all.
  const uint32_t stride = VELK_TEST_UNDER_EMULATOR ? 42'953 : 4'093;
  // The counter has 64 bits because a 32-bit one would wrap before reaching 2^32 and the loop
  // would not end.
  for (uint64_t b = 0; b < (uint64_t{1} << 32); b += stride) {
    float v = std::bit_cast<float>(static_cast<uint32_t>(b));
    if (std::isnan(v))
      continue;
    expect_shortest_matches(v);
    if (testing::Test::HasFatalFailure())
      return;
  }
}

TEST(FloatFormat, ShortestOfChosen64BitValues) {
  // The last entry is the largest subnormal, directly below the smallest normal value, so both
  // sides of that boundary are covered.
  std::vector<double> values = {
      std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
      std::numeric_limits<double>::denorm_min(),
      std::nextafter(std::numeric_limits<double>::min(), 0.0)};
  // For normal values, the next double below a power of two is only half as far away as the next
  // one above. The interval of decimals that read back is therefore lopsided, an edge case for
  // shortest digits. The range runs from the smallest subnormal to the largest power that is
  // finite.
  for (int e = -1074; e <= 1023; ++e)
    values.push_back(std::ldexp(1.0, e));
  for (int e = -323; e <= 308; ++e)
    values.push_back(std::strtod(("1e" + std::to_string(e)).c_str(), nullptr));
  for (double v : values) {
    expect_shortest_matches(v);
    // The lower neighbour is negated so that the sign is exercised too. For the smallest subnormal
    // that neighbour is zero, which makes this a test of -0.0.
    expect_shortest_matches(-std::nextafter(v, 0.0));
    // Above the largest finite value comes infinity, so no upper neighbour is taken there.
    if (v < std::numeric_limits<double>::max())
      expect_shortest_matches(std::nextafter(v, INFINITY));
  }
}

// Exact renderings equal glibc's, which rounds exactly with ties to even.
void expect_exact_matches(double v, int precision) {
  // The same precision is used for both forms but reaches different digits: it counts from the
  // decimal point here and from the first significant digit in the exponent form below. Failures
  // print the value in hexadecimal, which is exact.
  ASSERT_EQ(render<"{:.*}">(precision, v), oracle::fixed(v, precision))
      << std::hexfloat << v;
  ASSERT_EQ(render<"{:.*e}">(precision, v), oracle::exp(v, precision))
      << std::hexfloat << v;
}

TEST(FloatFormat, PrecisionMatchesSnprintfOnRandomValues) {
  const uint64_t seed = 0xe7ac7;
  std::mt19937_64 rng(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  const int count = 4'000 / SCALE_DIVISOR;
  for (int i = 0; i < count; ++i) {
    // Half the values near 1 (many digits before and after the point), half
    // from every exponent.
    uint64_t bits = rng();
    // The mask keeps the sign and the 52 fraction bits and clears the exponent field. The new
    // field lies between 993 and 1052, which with the bias of 1023 means powers from 2^-30 to
    // 2^29.
    if (i % 2 == 0)
      bits = (bits & 0x800F'FFFF'FFFF'FFFF) |
             (uint64_t{1023 - 30 + (bits >> 52) % 60} << 52);
    double v = from_bits(bits);
    // Only the odd rounds can get here with an infinity or NaN, as the rewritten exponent of the
    // even ones is always finite.
    if (!std::isfinite(v))
      continue;
    for (int p = 0; p <= 40; ++p) {
      expect_exact_matches(v, p);
      if (testing::Test::HasFatalFailure())
        return;
    }
  }
}

TEST(FloatFormat, PrecisionMatchesSnprintfOnChosenValues) {
  std::vector<double> values = {std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(),
                                0.5,
                                0.25,
                                0.125,
                                2.5,
                                1e23,
                                5e-324 * 3};
  for (int e = -1074; e <= 1023; e += 7)
    values.push_back(std::ldexp(1.0, e));
  for (int e = -323; e <= 308; e += 5)
    values.push_back(std::strtod(("1e" + std::to_string(e)).c_str(), nullptr));
  for (double v : values) {
    for (int p : {0, 1, 2, 5, 17, 40}) {
      expect_exact_matches(v, p);
      expect_exact_matches(-v, p);
    }
  }
  // Long precisions: every digit of the smallest and largest values.
  for (double v : {std::numeric_limits<double>::denorm_min(),
                   std::numeric_limits<double>::max(), 0.1,
                   std::numeric_limits<double>::min() * 3})
    for (int p : {767, 800, 1074, 1100})
      expect_exact_matches(v, p);
}

TEST(FloatFormat, F32RendersItsOwnShortestDigits) {
  // Widened to double, this value would need many more digits to read back, so "0.1" shows that
  // the digits are chosen among f32 neighbours. A precision works on the exact stored value
  // instead, which is why ten places end in 15.
  EXPECT_EQ(render<"{}">(0.1f), "0.1");
  EXPECT_EQ(render<"{:?}">(16777216.0f), "16777216.0");
  EXPECT_EQ(render<"{:?}">(1e16f), "1e16");
  EXPECT_EQ(render<"{:?}">(3.4028235e38f), "3.4028235e38");
  EXPECT_EQ(render<"{:?}">(1e-45f), "1e-45");
  EXPECT_EQ(render<"{:.3}">(0.1f), "0.100");
  EXPECT_EQ(render<"{:.10}">(0.1f), "0.1000000015");
}

// f16 has no oracle in the C++ library of this toolchain: shortest digits
// are checked by their properties. They read back as the value (through
// double, exact for every f16 and for these short decimals); no decimal
// with one digit fewer does; and no other decimal with as many digits that
// reads back is nearer.
std::string sci(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%.*e", digits - 1, v);
  return buf;
}
bool reads_back(const std::string &text, f16 v) {
  return oracle::f16_bits_of(std::strtod(text.c_str(), nullptr)) == v.bits;
}
f16 half(uint16_t bits) { return f16::from_bits(bits); }

TEST(FloatFormat, F16ShortestDigitsAreShortestNearestAndReadBack) {
  // 0x7C00 is infinity, so the loop covers zero and every positive finite value, subnormals
  // included.
  for (uint32_t b = 0; b < 0x7C00; ++b) {
    f16 v = half(static_cast<uint16_t>(b));
    std::string ours = render<"{:e}">(v);
    SCOPED_TRACE(ours);
    if (b == 0) {
      EXPECT_EQ(ours, "0e0");
      continue;
    }
    ASSERT_TRUE(reads_back(ours, v));
    size_t n = oracle::significant(ours).digits.size();
    double x = oracle::f16_to_double(v.bits);
    // A single digit cannot be shortened, and asking for zero digits would pass printf a negative
    // precision, which it treats as none given.
    if (n > 1) {
      // The two (n-1)-digit neighbours of v.
      std::string near = sci(x, static_cast<int>(n) - 1);
      double step = std::pow(10.0, oracle::significant(near).exp - (n - 2));
      ASSERT_FALSE(reads_back(near, v));
      double lo = std::strtod(near.c_str(), nullptr);
      std::string other =
          sci(lo < x ? lo + step : lo - step, static_cast<int>(n) - 1);
      ASSERT_FALSE(reads_back(other, v)) << other;
    }
    // This is the closest decimal with as many digits as ours. If it reads back and still differs,
    // ours is acceptable only as the upper of two equally near candidates, because printf breaks
    // such a tie to even.
    std::string nearest = sci(x, static_cast<int>(n));
    if (reads_back(nearest, v) && oracle::significant(nearest).digits !=
                                      oracle::significant(ours).digits) {
      ASSERT_TRUE(oracle::upper_of_tie(x, ours, oracle::c_exp_to_ours(nearest)))
          << nearest;
    }
  }
  // 65504, the largest value: 65500 is nearer to it than to its neighbours.
  EXPECT_EQ(render<"{}">(half(0x7BFF)), "65500");
  EXPECT_EQ(render<"{}">(half(0x8000)), "-0");
  // 0x2E66 is the binary16 value nearest to 0.1.
  EXPECT_EQ(render<"{:.2}">(half(0x2E66)), "0.10");
  // The exact value is 0.0999755859375, so twelve places is a true tie between a final 7 and 8,
  // and the even 8 wins.
  EXPECT_EQ(render<"{:.12}">(half(0x2E66)), "0.099975585938");
}

TEST(FloatFormat, F16DebugSwitchesToExponentOnlyBelowItsNearestTo1eMinus4) {
  // In units of 2^-24, 1e-4 is about 1677.72, so the nearest f16 is 1678 units, slightly above it,
  // and prints as 0.0001. One step down, 1677 units is about 9.9957e-5, below the limit, and goes
  // to an exponent.
  uint16_t low = oracle::f16_bits_of(1e-4);
  ASSERT_EQ(low, 0x068E);
  EXPECT_EQ(render<"{:?}">(half(low)), "0.0001");
  EXPECT_EQ(render<"{:?}">(half(low - 1)), "9.996e-5");
  EXPECT_EQ(render<"{:?}">(half(0x7BFF)), "65500.0");
  EXPECT_EQ(render<"{:?}">(half(0x7C00)), "inf");
  EXPECT_EQ(render<"{:?}">(half(0xFC00)), "-inf");
  EXPECT_EQ(render<"{:?}">(half(0x7E00)), "NaN");
  // The smallest subnormal is 2^-24, about 5.96e-8, and a single digit is enough to tell it from
  // its neighbours.
  EXPECT_EQ(render<"{:?}">(half(0x0001)), "6e-8");
}

} // namespace
