// Decoding, the digit algorithms and the parts they become: the decoded
// intervals of chosen values, rounding up, the parts of fixed and exponent
// notation with their measured and written lengths, the fast algorithm
// agreeing with the exact one wherever it does not decline, powers of ten
// on big numbers, and the assertions of the internal contracts.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "core/src/num/flt2dec/decoder.h"
#include "core/src/num/flt2dec/flt2dec.h"
#include "core/src/num/flt2dec/strategy/dragon.h"
#include "core/src/num/flt2dec/strategy/grisu.h"
#include "core/src/num/fmt.h"
#include "tests/support/panic_report.h"
#include "tests/support/ref_bignum.h"

namespace {

namespace flt2dec = velk::core::num::flt2dec;
namespace grisu = flt2dec::strategy::grisu;
namespace dragon = flt2dec::strategy::dragon;
using flt2dec::Decoded;
using flt2dec::FullDecodedKind;
using velk::u8;

// Divides the iteration counts of the randomised tests, and the emulator setting wins when both
// macros are non-zero. The 200,000 rounds of the Grisu comparison become 20,000 under an emulator
// and 40,000 under a sanitizer.
constexpr int SCALE_DIVISOR =
    VELK_TEST_UNDER_EMULATOR ? 10 : (VELK_TEST_UNDER_SANITIZER ? 5 : 1);

// One bit pattern and what decoding it must give. The finite member is compared only when kind is
// Finite, so the other rows leave it empty.
struct DecodeCase {
  uint64_t bits;
  flt2dec::FloatFormat format;
  FullDecodedKind kind;
  bool negative;
  Decoded finite;
};

// A decoded value is mant * 2^exp, and its rounding interval runs from mant - minus to mant + plus
// in the same unit. Doubling the significand makes half a step to the neighbour a whole number.
// For 1.0 the step below is half the step above, so the significand is scaled by four: 2^54 *
// 2^-54 with minus 1 and plus 2. The last member tells whether the bounds belong to the interval,
// which holds for even significands.
TEST(Flt2decDecode, YieldsTheValueAndItsRoundingInterval) {
  const auto F64 = flt2dec::F64_FORMAT;
  const auto F32 = flt2dec::F32_FORMAT;
  const auto F16 = flt2dec::F16_FORMAT;
  const DecodeCase cases[] = {
      // 1.0: the smallest significand of its binade, 2^52 * 2^-52.
      {0x3FF0'0000'0000'0000,
       F64,
       FullDecodedKind::Finite,
       false,
       {uint64_t{1} << 54, 1, 2, -54, true}},
      // 1.5 = 3 * 2^51 * 2^-52: odd significand, exclusive bounds.
      {0x3FF8'0000'0000'0001,
       F64,
       FullDecodedKind::Finite,
       false,
       {((uint64_t{3} << 51) + 1) << 1, 1, 1, -53, false}},
      {0x8000'0000'0000'0001,
       F64,
       FullDecodedKind::Finite,
       true,
       {2, 1, 1, -1075, false}},
      {0x000F'FFFF'FFFF'FFFF,
       F64,
       FullDecodedKind::Finite,
       false,
       {((uint64_t{1} << 52) - 1) << 1, 1, 1, -1075, false}},
      {0x0000'0000'0000'0000, F64, FullDecodedKind::Zero, false, {}},
      {0x8000'0000'0000'0000, F64, FullDecodedKind::Zero, true, {}},
      {0x7FF0'0000'0000'0000, F64, FullDecodedKind::Infinite, false, {}},
      {0xFFF0'0000'0000'0000, F64, FullDecodedKind::Infinite, true, {}},
      {0x7FF8'0000'0000'0000, F64, FullDecodedKind::Nan, false, {}},
      {0xFFF0'0000'0000'0001, F64, FullDecodedKind::Nan, true, {}},
      {0x3F80'0000,
       F32,
       FullDecodedKind::Finite,
       false,
       {uint64_t{1} << 25, 1, 2, -25, true}},
      {0x0000'0002, F32, FullDecodedKind::Finite, false, {4, 1, 1, -150, true}},
      {0x7F80'0001, F32, FullDecodedKind::Nan, false, {}},
      {0x3C00,
       F16,
       FullDecodedKind::Finite,
       false,
       {uint64_t{1} << 12, 1, 2, -12, true}},
      {0x0001, F16, FullDecodedKind::Finite, false, {2, 1, 1, -25, false}},
      {0xFC00, F16, FullDecodedKind::Infinite, true, {}},
      {0x7BFF,
       F16,
       FullDecodedKind::Finite,
       false,
       {0x7FF << 1, 1, 1, 15 - 10 - 1, false}},
  };
  for (const DecodeCase &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.bits);
    flt2dec::SignedDecoded d = flt2dec::decode_bits(c.bits, c.format);
    EXPECT_EQ(d.negative, c.negative);
    EXPECT_EQ(d.decoded.kind, c.kind);
    if (c.kind == FullDecodedKind::Finite) {
      EXPECT_EQ(d.decoded.finite, c.finite);
    }
  }
  // The typed overloads must pick the same format as the explicit call with the raw bits.
  EXPECT_EQ(flt2dec::decode(1.0).decoded.finite,
            flt2dec::decode_bits(0x3FF0'0000'0000'0000, F64).decoded.finite);
  EXPECT_EQ(flt2dec::decode(velk::f16::from_bits(0x3C00)).decoded.finite,
            flt2dec::decode_bits(0x3C00, F16).decoded.finite);
}

// The digits are rounded up in place and the slice cannot grow. When all of them are nines the
// carry leaves a one followed by zeros, and the digit that no longer fits is returned: "999"
// becomes "100" plus '0', to be read as 1000. An empty slice has nothing to increment and yields
// '1' alone.
TEST(Flt2decRoundUp, IncrementsTheLastPlaceAndCarries) {
  struct Case {
    const char *in;
    const char *out;
    int extra; // the digit to append, or 0 for none
  };
  const Case cases[] = {
      {"123", "124", 0}, {"129", "130", 0},   {"1999", "2000", 0},
      {"9", "1", '0'},   {"999", "100", '0'}, {"", "", '1'},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.in);
    std::string s = c.in;
    // The slice covers the string's own storage, so s holds the rounded digits afterwards.
    velk::Option<u8> extra = flt2dec::round_up(
        velk::Slice<u8>(reinterpret_cast<u8 *>(s.data()), s.size()));
    EXPECT_EQ(s, c.out);
    EXPECT_EQ(extra.is_some() ? static_cast<int>(*extra) : 0, c.extra);
  }
}

// The parts as text, through both Formatted::write and their lengths.
std::string text_of(const velk::core::num::fmt::Formatted &f) {
  // Large enough for the longest text in these tables, "0." with 323 zeros and a final 5, which
  // takes 326 bytes.
  u8 out[2048];
  velk::Option<size_t> n = f.write(out);
  EXPECT_TRUE(n.is_some());
  // EXPECT_TRUE does not stop the function, so an empty option has to be caught here before it is
  // dereferenced.
  if (n.is_none())
    return "<too long>";
  EXPECT_EQ(*n, f.len());
  // One byte short of the whole rendering fails.
  if (*n > 0) {
    // This attempt reuses the same buffer. The string built below therefore relies on a failed
    // write leaving either the old bytes or an equal prefix.
    EXPECT_TRUE(f.write(velk::Slice<u8>(out, *n - 1)).is_none());
  }
  return std::string(reinterpret_cast<const char *>(out), *n);
}

velk::Slice<const u8> bytes_of(const char *s) {
  return velk::Slice<const u8>(reinterpret_cast<const u8 *>(s), std::strlen(s));
}

// The digits stand for 0.digits * 10^exp, so exp says where the point falls. Zero or less puts
// zeros after "0.", a value inside the digits splits them, and a larger one appends zeros: "123"
// with exp 5 is 12300. The frac member is a minimum number of fraction digits and never cuts any
// off: "123" with exp -2 and frac 7 gives 0.0012300.
TEST(Flt2decParts, FixedNotationPlacesThePointAndPadsTheFraction) {
  struct Case {
    const char *digits;
    int16_t exp;
    size_t frac;
    std::string text;
  };
  const Case cases[] = {
      {"123", 0, 0, "0.123"},
      {"123", -2, 0, "0.00123"},
      {"123", -2, 7, "0.0012300"},
      {"123", 1, 0, "1.23"},
      {"123", 2, 4, "12.3000"},
      {"123", 3, 0, "123"},
      {"123", 3, 2, "123.00"},
      {"123", 5, 1, "12300.0"},
      {"5", -323, 0, "0." + std::string(323, '0') + "5"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    velk::core::num::fmt::Part parts[flt2dec::DEC_PARTS];
    velk::core::num::fmt::Formatted f{
        velk::Str(""),
        flt2dec::digits_to_dec_str(bytes_of(c.digits), c.exp, c.frac, parts)};
    EXPECT_EQ(text_of(f), c.text);
  }
}

// The printed exponent is one less than exp, because the first digit moves in front of the point:
// 0.12345 * 10^4 is written 1.2345e3. The min_digits member counts all significant digits,
// including the one before the point, so 7 pads "12345" to 1.234500. A single digit without
// padding gets no point.
TEST(Flt2decParts, ExponentNotationWritesOneDigitBeforeThePoint) {
  struct Case {
    const char *digits;
    int16_t exp;
    size_t min_digits;
    bool upper;
    const char *text;
  };
  const Case cases[] = {
      {"1", 1, 0, false, "1e0"},          {"1", 1, 3, false, "1.00e0"},
      {"12345", 4, 0, false, "1.2345e3"}, {"12345", 4, 7, true, "1.234500E3"},
      {"1", -6, 0, true, "1E-7"},         {"5", -323, 0, false, "5e-324"},
      {"17", 309, 0, false, "1.7e308"},   {"1", 1, 1, false, "1e0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    velk::core::num::fmt::Part parts[flt2dec::EXP_PARTS];
    velk::core::num::fmt::Formatted f{
        velk::Str("-"),
        flt2dec::digits_to_exp_str(bytes_of(c.digits), c.exp, c.min_digits,
                                   c.upper, parts)};
    EXPECT_EQ(text_of(f), std::string("-") + c.text);
  }
}

// Negative zero keeps its minus because the sign is carried beside the decoded kind. NaN gets no
// sign in either mode, whatever its sign bit.
TEST(Flt2decParts, SignsFollowTheModeAndNaNHasNone) {
  using flt2dec::Sign;
  struct Case {
    double v;
    Sign mode;
    const char *sign;
  };
  const Case cases[] = {
      {1.0, Sign::Minus, ""},      {1.0, Sign::MinusPlus, "+"},
      {-1.0, Sign::Minus, "-"},    {-0.0, Sign::Minus, "-"},
      {0.0, Sign::MinusPlus, "+"}, {-INFINITY, Sign::MinusPlus, "-"},
      {NAN, Sign::MinusPlus, ""},  {-NAN, Sign::Minus, ""},
  };
  for (const Case &c : cases) {
    flt2dec::SignedDecoded d = flt2dec::decode(c.v);
    velk::Str s = flt2dec::determine_sign(c.mode, d.decoded, d.negative);
    EXPECT_EQ(std::string(s.as_ptr(), s.len()), c.sign) << c.v;
  }
}

// The estimate is 21 plus a share of the exponent: 5/16 is slightly above log10(2) for positive
// exponents, and 12/16 is above log10(5) for negative ones. For 971 that is 21 + 303 = 324, and
// for -1075 it is 21 + 806 = 827.
TEST(Flt2decParts, ExactBufferEstimateCoversTheLongestValues) {
  EXPECT_EQ(flt2dec::estimate_max_buf_len(0), 21u);
  EXPECT_EQ(flt2dec::estimate_max_buf_len(971), 21u + (5 * 971) / 16);
  EXPECT_EQ(flt2dec::estimate_max_buf_len(-1075), 21u + (12 * 1075) / 16);
  EXPECT_LE(flt2dec::estimate_max_buf_len(-1075), flt2dec::EXACT_BUF_LEN);
  // The smallest subnormal has 751 significant digits, the largest value
  // 309: both fit their estimate.
  EXPECT_GE(flt2dec::estimate_max_buf_len(-1075), 751u);
  EXPECT_GE(flt2dec::estimate_max_buf_len(971), 309u);
}

// Draws bit patterns rather than values, which spreads the results over the whole exponent range.
// The sign bit is cleared since Decoded does not hold it, and zeros, infinities and NaNs are drawn
// again.
Decoded random_finite(std::mt19937_64 &rng) {
  for (;;) {
    double v = std::bit_cast<double>(rng() & ~(uint64_t{1} << 63));
    flt2dec::SignedDecoded d = flt2dec::decode(v);
    if (d.decoded.kind == FullDecodedKind::Finite)
      return d.decoded.finite;
  }
}

// Joins digits and exponent so that one comparison covers both. Only the first d.len bytes of the
// buffer are read.
std::string digits_text(const u8 *buf, flt2dec::Digits d) {
  return std::string(reinterpret_cast<const char *>(buf), d.len) + "e" +
         std::to_string(d.exp);
}

TEST(Flt2decGrisu, AgreesWithDragonWheneverItDoesNotDecline) {
  const uint64_t seed = 0x6715;
  std::mt19937_64 rng(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  const int count = 200'000 / SCALE_DIVISOR;
  // Declines of the exact mode are counted where it can succeed: up to 15
  // digits without a position limit (beyond about 17 digits it declines by
  // design).
  int shortest_declined = 0, exact_declined = 0, exact_short = 0;
  for (int i = 0; i < count; ++i) {
    Decoded d = random_finite(rng);
    u8 fast[flt2dec::MAX_SIG_DIGITS], slow[flt2dec::MAX_SIG_DIGITS];
    velk::Option<flt2dec::Digits> g = grisu::format_shortest_opt(d, fast);
    flt2dec::Digits s = dragon::format_shortest(d, slow);
    if (g.is_some()) {
      // Dragon is the yardstick: Grisu may decline, but an answer it does give has to match in
      // digits and exponent.
      ASSERT_EQ(digits_text(fast, *g), digits_text(slow, s));
    } else {
      ++shortest_declined;
    }

    // Exact digits with a random length and, half the time, a position
    // limit around the value.
    u8 fast_x[40], slow_x[40];
    // Between 1 and 40 digits. Zero is left out because an empty buffer breaks a precondition of
    // format_exact.
    size_t len = 1 + rng() % 40;
    // The smallest int16_t lies far below any decimal position of a double, so it acts as no
    // limit. Even rounds replace it with a position from two above s.exp down to 42 below it.
    int16_t limit = -32768;
    if (i % 2 == 0)
      limit = static_cast<int16_t>(s.exp - static_cast<int>(rng() % 45) + 2);
    velk::Option<flt2dec::Digits> gx =
        grisu::format_exact_opt(d, velk::Slice<u8>(fast_x, len), limit);
    flt2dec::Digits sx =
        dragon::format_exact(d, velk::Slice<u8>(slow_x, len), limit);
    if (gx.is_some()) {
      ASSERT_EQ(digits_text(fast_x, *gx), digits_text(slow_x, sx))
          << "len " << len << " limit " << limit;
    } else if (len <= 15 && limit == -32768) {
      ++exact_declined;
    }
    // Counts the rounds in which a decline would be held against the fast path, as the denominator
    // for the last check.
    exact_short += len <= 15 && limit == -32768;
  }
  // The fast path serves nearly every value.
  EXPECT_LT(shortest_declined, count / 100);
  // The division is integral and the comparison strict, so fewer than 100 such rounds would make
  // the bound zero and the check impossible to pass. About 3 in 16 rounds qualify, some 3,750
  // under an emulator.
  EXPECT_LT(exact_declined, exact_short / 100);
}

// Dragon alone, without the fast path in front, against glibc's exactly
// rounded digits: the fast path hides most of its work.
TEST(Flt2decDragon, ExactDigitsMatchSnprintf) {
  const uint64_t seed = 0xd7a6;
  std::mt19937_64 rng(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  const int count = 20'000 / SCALE_DIVISOR;
  for (int i = 0; i < count; ++i) {
    double v = std::bit_cast<double>(rng() & ~(uint64_t{1} << 63));
    // Only finite non-zero values have a finite member to hand to dragon.
    if (!std::isfinite(v) || v == 0)
      continue;
    // Values just below a power of ten carry into it when rounded short.
    if (i % 4 == 0)
      v = std::nextafter(std::pow(10.0, static_cast<int>(rng() % 600) - 300),
                         0.0);
    size_t len = 1 + rng() % 25;
    u8 buf[25];
    flt2dec::Digits d = dragon::format_exact(flt2dec::decode(v).decoded.finite,
                                             velk::Slice<u8>(buf, len), -32768);
    char ref[64];
    // The precision of %e counts digits after the point, so len - 1 gives len significant digits.
    std::snprintf(ref, sizeof(ref), "%.*e", static_cast<int>(len) - 1, v);
    std::string ref_digits;
    for (const char *p = ref; *p != 'e'; ++p)
      if (*p != '.')
        ref_digits += *p;
    // printf puts one digit before the point while Digits puts all of them behind it, hence the
    // extra one: 1.00e+03 corresponds to "100" with exponent 4.
    int ref_exp = std::atoi(std::strchr(ref, 'e') + 1) + 1;
    ASSERT_EQ(digits_text(buf, d), ref_digits + "e" + std::to_string(ref_exp))
        << ref;
  }
  // 0.92 * 10^k keeps its first digit at one digit of precision.
  u8 one[1];
  flt2dec::Digits d =
      dragon::format_exact(flt2dec::decode(0.92).decoded.finite, one, -32768);
  // The result means 0.9 * 10^0. A wrong carry into the next power of ten would show up as "1e1".
  EXPECT_EQ(digits_text(one, d), "9e0");
}

// Exponents are tried one by one up to 40 and then in steps of seven up to 383. The factor 7 keeps
// the starting value from being a plain one.
TEST(Flt2decDragon, MulPow10MatchesRepeatedMultiplication) {
  // 7 * 10^384 is the largest such product that fits the 1280 bits.
  for (size_t n = 0; n <= 384; n += (n < 40 ? 1 : 7)) {
    SCOPED_TRACE(n);
    velk::core::num::bignum::Big32x40 x =
        velk::core::num::bignum::Big32x40::from_u64(7);
    dragon::mul_pow10(x, n);
    velk_test::RefBig r = velk_test::RefBig::of(7);
    r.pow_mul(10, n);
    std::vector<uint32_t> got(x.digits().begin(), x.digits().end());
    // High zero limbs are dropped so that the vectors compare by value and not by how many limbs
    // each side stores.
    while (!got.empty() && got.back() == 0)
      got.pop_back();
    EXPECT_EQ(got, r.d);
  }
}

// Each expected text quotes the asserted expression, so renaming a variable inside one of those
// assertions means changing its row here.
TEST(Flt2decAssertions, BrokenInternalContractsPanic) {
  const velk_test::PanicCase cases[] = {
      {"shortest_zero_mant", "assertion failed: d.mant > 0"},
      {"shortest_zero_minus", "assertion failed: d.minus > 0"},
      {"shortest_zero_plus", "assertion failed: d.plus > 0"},
      {"shortest_overflow",
       "assertion failed: d.mant.checked_add(d.plus).is_some()"},
      {"shortest_minus_above",
       "assertion failed: d.mant.checked_sub(d.minus).is_some()"},
      {"shortest_short_buffer",
       "assertion failed: buf.len() >= MAX_SIG_DIGITS"},
      {"shortest_too_large", "assertion failed: d.mant + d.plus < (1 << 61)"},
      {"exact_zero_mant", "assertion failed: d.mant > 0"},
      {"exact_too_large", "assertion failed: d.mant < (1 << 61)"},
      {"exact_empty_buffer", "assertion failed: !buf.is_empty()"},
      {"fixed_short_buffer", "assertion failed: buf.len() >= maxlen"},
      {"exp_short_buffer",
       "assertion failed: buf.len() >= ndigits || buf.len() >= maxlen"},
  };
  velk_test::expect_each_run_panics("core_num_flt2dec_asserts", cases);
}

} // namespace
