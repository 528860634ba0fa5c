// Float parsing against glibc's correctly rounded strtod and strtof: the
// documented edge cases and error texts, every special-value spelling,
// random values printed with 17 digits, exact halfway cases written out in
// full (the slow path), 19- and 20-digit mantissas, long and very long
// inputs, saturated exponents, and the 16-bit format over its whole range.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "core/src/num/dec2flt/dec2flt.h"
#include "core/src/num/dec2flt/number.h"
#include "tests/support/float_oracle.h"
#include "tests/support/fmt_render.h"

namespace {

namespace dec2flt = velk::core::num::dec2flt;
using dec2flt::FloatErrorKind;
namespace oracle = velk_test::float_oracle;
using velk_test::render;

constexpr int SCALE_DIVISOR =
    VELK_TEST_UNDER_EMULATOR ? 10 : (VELK_TEST_UNDER_SANITIZER ? 5 : 1);

velk::Str str(const std::string &s) { return velk::Str(s.data(), s.size()); }

uint64_t bits64(const std::string &s) {
  return std::bit_cast<uint64_t>(dec2flt::from_str<double>(str(s)).unwrap());
}
uint32_t bits32(const std::string &s) {
  return std::bit_cast<uint32_t>(dec2flt::from_str<float>(str(s)).unwrap());
}
uint64_t strtod_bits(const std::string &s) {
  return std::bit_cast<uint64_t>(std::strtod(s.c_str(), nullptr));
}
uint32_t strtof_bits(const std::string &s) {
  return std::bit_cast<uint32_t>(std::strtof(s.c_str(), nullptr));
}

// Our result for a literal equals strtod's and strtof's.
void expect_as_strtod(const std::string &s) {
  ASSERT_EQ(bits64(s), strtod_bits(s)) << s;
  ASSERT_EQ(bits32(s), strtof_bits(s)) << s;
}

TEST(Dec2flt, DocumentedCases) {
  struct Case {
    const char *text;
    double value;
  };
  const Case cases[] = {
      {"1e400", INFINITY},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"1.", 1.0},
      {".5", 0.5},
      {"+.5e1", 5.0},
      {"0.1", 0.1},
      {"9007199254740993", 9007199254740992.0},
      {"9007199254740995", 9007199254740996.0},
      {"1e23", 1e23},
      {"-0", -0.0},
      {"00000000000000000000000000001.5", 1.5},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"2.4703282292062328e-324", 5e-324},
      {"2.4703282292062327e-324", 0.0},
      {"1.7976931348623158e308", 1.7976931348623157e308},
      {"1.7976931348623159e308", INFINITY},
      {"1E5", 1e5},
      {"1e+5", 1e5},
      {"123456789012345678901234567890", 1.2345678901234568e29},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(bits64(c.text), std::bit_cast<uint64_t>(c.value));
    expect_as_strtod(c.text);
  }
  // A 100-digit input whose first 19 digits fall just below a halfway
  // point: the digits beyond decide.
  std::string hundred = "9007199254740993." + std::string(83, '0') + "1";
  EXPECT_EQ(bits64(hundred), std::bit_cast<uint64_t>(9007199254740994.0));
  expect_as_strtod(hundred);
}

TEST(Dec2flt, SpecialValuesInAnyCaseAndNothingElse) {
  const char *infinities[] = {"inf",      "INF",      "Inf",      "iNf",
                              "infinity", "INFINITY", "Infinity", "InFiNiTy"};
  for (const char *s : infinities) {
    for (const char *sign : {"", "+", "-"}) {
      std::string t = std::string(sign) + s;
      double v = dec2flt::from_str<double>(str(t)).unwrap();
      EXPECT_TRUE(std::isinf(v)) << t;
      EXPECT_EQ(std::signbit(v), sign[0] == '-') << t;
      EXPECT_TRUE(std::isinf(dec2flt::from_str<float>(str(t)).unwrap())) << t;
      EXPECT_EQ(dec2flt::from_str<velk::f16>(str(t)).unwrap().bits,
                sign[0] == '-' ? 0xFC00 : 0x7C00)
          << t;
    }
  }
  for (const char *s : {"nan", "NaN", "NAN", "nAn"}) {
    for (const char *sign : {"", "+", "-"}) {
      std::string t = std::string(sign) + s;
      double v = dec2flt::from_str<double>(str(t)).unwrap();
      EXPECT_TRUE(std::isnan(v)) << t;
      EXPECT_EQ(std::signbit(v), sign[0] == '-') << t;
      EXPECT_TRUE(std::isnan(dec2flt::from_str<float>(str(t)).unwrap())) << t;
      uint16_t h = dec2flt::from_str<velk::f16>(str(t)).unwrap().bits;
      EXPECT_GT(h & 0x7FFF, 0x7C00) << t;
    }
  }
  const char *invalid[] = {
      "infinit", "infinityy", "in",    "nana",  " inf", "inf ", "+-inf",
      "nan(1)",  "infnan",    "--1",   ".",     "e5",   "1e",   "1e+",
      "+",       "-",         "1.2.3", "1e5.0", "0x10", "1_0",  " 1",
      "1 ",      "1f",        ".e1",   "+.",    "١"};
  for (const char *s : invalid) {
    SCOPED_TRACE(s);
    auto r = dec2flt::from_str<double>(str(s));
    ASSERT_TRUE(r.is_err());
    EXPECT_EQ(r.unwrap_err().kind(), FloatErrorKind::Invalid);
    EXPECT_TRUE(dec2flt::from_str<float>(str(s)).is_err());
    EXPECT_TRUE(dec2flt::from_str<velk::f16>(str(s)).is_err());
  }
  EXPECT_EQ(dec2flt::from_str<double>("").unwrap_err().kind(),
            FloatErrorKind::Empty);
}

TEST(Dec2flt, ErrorTexts) {
  dec2flt::ParseFloatError empty(FloatErrorKind::Empty);
  dec2flt::ParseFloatError invalid(FloatErrorKind::Invalid);
  EXPECT_EQ(render<"{}">(empty), "cannot parse float from empty string");
  EXPECT_EQ(render<"{}">(invalid), "invalid float literal");
  EXPECT_EQ(render<"{:>25}">(invalid), "    invalid float literal");
  EXPECT_EQ(render<"{:?}">(empty), "ParseFloatError { kind: Empty }");
  EXPECT_EQ(render<"{:?}">(invalid), "ParseFloatError { kind: Invalid }");
  EXPECT_EQ(render<"{:#?}">(invalid),
            "ParseFloatError {\n    kind: Invalid,\n}");
}

TEST(Dec2flt, RandomValuesWith17DigitsReadBackExactly) {
  const uint64_t seed = 0x17d16;
  std::mt19937_64 rng(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  const int count = 500'000 / SCALE_DIVISOR;
  for (int i = 0; i < count; ++i) {
    uint64_t b = rng();
    double v = std::bit_cast<double>(b);
    if (std::isnan(v))
      continue;
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.16e", v);
    ASSERT_EQ(bits64(buf), b) << buf;
    // Fewer digits: whatever strtod makes of them.
    std::snprintf(buf, sizeof(buf), "%.*e", static_cast<int>(rng() % 16), v);
    expect_as_strtod(buf);
    float f = std::bit_cast<float>(static_cast<uint32_t>(b));
    if (!std::isnan(f)) {
      std::snprintf(buf, sizeof(buf), "%.8e", static_cast<double>(f));
      ASSERT_EQ(bits32(buf), static_cast<uint32_t>(b)) << buf;
    }
    if (testing::Test::HasFatalFailure())
      return;
  }
}

// The exact midpoint between v and the next value up, written out in full
// (long double holds it exactly on both architectures).
std::string midpoint(double v) {
  long double lo = v, hi = std::nextafter(v, INFINITY);
  long double mid = lo + (hi - lo) / 2;
  char buf[1200];
  std::snprintf(buf, sizeof(buf), "%.800Le", mid);
  std::string s = buf;
  // Trailing zeros of the significand off, the exponent kept.
  size_t e = s.find('e');
  size_t last = s.find_last_not_of('0', e - 1);
  return s.substr(0, last + 1) + s.substr(e);
}

TEST(Dec2flt, HalfwayCasesRoundToEvenAndTheirNeighboursDoNot) {
  const uint64_t seed = 0x4a1f;
  std::mt19937_64 rng(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  const int count = 3'000 / SCALE_DIVISOR;
  for (int i = 0; i < count; ++i) {
    double v = std::bit_cast<double>(rng() >> 1);
    if (!std::isfinite(v) || std::nextafter(v, INFINITY) == INFINITY)
      continue;
    std::string tie = midpoint(v);
    expect_as_strtod(tie);
    // Just above and just below the tie, by a digit far beyond the 19th.
    size_t e = tie.find('e');
    std::string above = tie.substr(0, e) + "000000001" + tie.substr(e);
    expect_as_strtod(above);
    std::string below = tie;
    size_t last = e - 1; // a '5' ends the midpoint's digits
    below[last] = '4';
    below.insert(last + 1, "99999999999");
    expect_as_strtod(below);
    if (testing::Test::HasFatalFailure())
      return;
  }
}

TEST(Dec2flt, NineteenAndTwentyDigitMantissas) {
  const uint64_t seed = 0x1920;
  std::mt19937_64 rng(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  const int count = 100'000 / SCALE_DIVISOR;
  for (int i = 0; i < count; ++i) {
    int digits = 19 + i % 2;
    std::string s;
    for (int k = 0; k < digits; ++k)
      s += static_cast<char>('0' + (k == 0 ? 1 + rng() % 9 : rng() % 10));
    if (i % 3 == 0)
      s.insert(1 + rng() % (digits - 1), ".");
    s += "e" + std::to_string(static_cast<int>(rng() % 700) - 350);
    expect_as_strtod(s);
    if (testing::Test::HasFatalFailure())
      return;
  }
}

TEST(Dec2flt, LongInputs) {
  const uint64_t seed = 0x800d;
  std::mt19937_64 rng(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  for (int i = 0; i < 200; ++i) {
    std::string s = i % 2 == 0 ? "0." : "";
    size_t len = 800 + rng() % 400;
    for (size_t k = 0; k < len; ++k)
      s += static_cast<char>('0' + rng() % 10);
    if (i % 4 == 1)
      s += "e-" + std::to_string(rng() % 1200);
    expect_as_strtod(s);
  }
  // A million digits: 1 followed by zeros, scaled back to 1; and a
  // million zeros after the point before the digits. Linear time, fixed
  // stack.
  std::string big = "1" + std::string(1'000'000, '0') + "e-1000000";
  EXPECT_EQ(bits64(big), std::bit_cast<uint64_t>(1.0));
  std::string tiny = "0." + std::string(1'000'000, '0') + "5e1000001";
  EXPECT_EQ(bits64(tiny), std::bit_cast<uint64_t>(5.0));
  std::string many = "0." + std::string(999'999, '3');
  expect_as_strtod(many);
}

TEST(Dec2flt, ExponentsSaturate) {
  const char *cases[] = {"1e99999999999999999999999",
                         "1e-99999999999999999999",
                         "0e99999999999999",
                         "0.0000e-99999999999",
                         "1e65535",
                         "1e65536",
                         "1e-65536",
                         "0.00000000000000000000000000001e99999999"};
  for (const char *s : cases)
    expect_as_strtod(s);
  std::string scaled = "1" + std::string(400, '0') + "e-400";
  EXPECT_EQ(bits64(scaled), std::bit_cast<uint64_t>(1.0));
  std::string small = "0." + std::string(400, '0') + "1e401";
  EXPECT_EQ(bits64(small), std::bit_cast<uint64_t>(1.0));
}

TEST(Dec2flt, ParseNumberKeepsNineteenSignificantDigits) {
  struct Case {
    const char *text;
    int64_t exponent;
    uint64_t mantissa;
    bool many_digits;
  };
  const Case cases[] = {
      {"12345678901234567890", 1, 1234567890123456789, true},
      {"1234567890123456789", 0, 1234567890123456789, false},
      {"0.0000012345678901234567890", -24, 1234567890123456789, true},
      {"1234567890.1234567890e5", -4, 1234567890123456789, true},
      {"00000000000000000001.5", -1, 15, false},
      // The exponent stops growing once past 0x10000 plus the length.
      {"1e70000", 70000, 1, false},
      {"1e7000000000", 70000, 1, false},
      {"1e65535", 65535, 1, false},
      {"12.5e-3", -4, 125, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    velk::Option<dec2flt::Number> n =
        dec2flt::parse_number(velk::Str(c.text).as_bytes());
    ASSERT_TRUE(n.is_some());
    EXPECT_EQ(n->exponent, c.exponent);
    EXPECT_EQ(n->mantissa, c.mantissa);
    EXPECT_EQ(n->many_digits, c.many_digits);
  }
}

// Digit runs are read a word at a time, so a run may end anywhere inside
// an eight-byte word: before the point, after it and in the exponent, with
// more text behind (so that a whole word is still available), against a
// digit-by-digit model; and any other byte there, including the bytes from
// 0xFA whose carry spills into the byte after, ends the literal as invalid.
TEST(Dec2flt, DigitRunsEndingInsideAWord) {
  const std::string digits = "9876543210987654321";
  auto value_of = [](const std::string &d) {
    uint64_t v = 0;
    for (char c : d)
      v = v * 10 + static_cast<uint64_t>(c - '0');
    return v;
  };
  for (size_t before = 0; before <= 10; ++before) {
    for (size_t after = 0; after + before <= 19 && after <= 9; ++after) {
      if (before + after == 0)
        continue;
      std::string intpart = digits.substr(0, before);
      std::string frac = digits.substr(before, after);
      std::string text = intpart + "." + frac + "e-00000123";
      SCOPED_TRACE(text);
      velk::Option<dec2flt::Number> n =
          dec2flt::parse_number(velk::Str(text.data(), text.size()).as_bytes());
      ASSERT_TRUE(n.is_some());
      EXPECT_EQ(n->mantissa, value_of(intpart + frac));
      EXPECT_EQ(n->exponent, -123 - static_cast<int64_t>(after));
      EXPECT_FALSE(n->many_digits);
      expect_as_strtod(intpart + "." + frac + "e1");
    }
  }
  const char strays[] = {'/', ':', ' ', 'x', '_', '\x7f', '\xfa', '\xff'};
  for (size_t at = 0; at <= 9; ++at) {
    for (char stray : strays) {
      for (const std::string &tail :
           {std::string("12345678"), std::string(".12345678"),
            std::string("9e12345678")}) {
        std::string text = digits.substr(0, at) + stray + tail;
        SCOPED_TRACE(testing::Message() << at << " " << int(stray) << tail);
        EXPECT_TRUE(dec2flt::parse_number(
                        velk::Str(text.data(), text.size()).as_bytes())
                        .is_none());
        velk::Result<double, dec2flt::ParseFloatError> r =
            dec2flt::from_str<double>(velk::Str(text.data(), text.size()));
        ASSERT_TRUE(r.is_err());
        EXPECT_EQ(r.unwrap_err().kind(), FloatErrorKind::Invalid);
        // The same stray after the point and in the exponent.
        std::string frac_text = "1." + text;
        std::string exp_text = "1e" + text;
        EXPECT_TRUE(
            dec2flt::parse_number(
                velk::Str(frac_text.data(), frac_text.size()).as_bytes())
                .is_none());
        EXPECT_TRUE(dec2flt::parse_number(
                        velk::Str(exp_text.data(), exp_text.size()).as_bytes())
                        .is_none());
      }
    }
  }
}

TEST(Dec2flt, Float16OverItsWholeRange) {
  // Every pattern's shortest rendering reads back as the pattern.
  for (uint32_t b = 0; b < 0x10000; ++b) {
    velk::f16 v = velk::f16::from_bits(static_cast<uint16_t>(b));
    std::string text = render<"{:e}">(v);
    uint16_t back = dec2flt::from_str<velk::f16>(str(text)).unwrap().bits;
    if ((b & 0x7FFF) > 0x7C00)
      ASSERT_GT(back & 0x7FFF, 0x7C00) << text;
    else
      ASSERT_EQ(back, b) << text;
  }
  // Short decimals and the exact halfway points against strtod then
  // round-to-even to 16 bits (exact for these: the double holds them).
  const uint64_t seed = 0xf16;
  std::mt19937_64 rng(seed);
  for (int i = 0; i < 100'000 / SCALE_DIVISOR; ++i) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.*e", static_cast<int>(rng() % 6),
                  std::ldexp(static_cast<double>(rng() % 100000),
                             static_cast<int>(rng() % 60) - 40));
    ASSERT_EQ(dec2flt::from_str<velk::f16>(str(buf)).unwrap().bits,
              oracle::f16_bits_of(std::strtod(buf, nullptr)))
        << buf;
  }
  for (uint32_t b = 0; b < 0x7BFF; b += 7) {
    double lo = oracle::f16_to_double(static_cast<uint16_t>(b));
    double hi = oracle::f16_to_double(static_cast<uint16_t>(b + 1));
    char buf[128];
    std::snprintf(buf, sizeof(buf), "%.60e", (lo + hi) / 2);
    ASSERT_EQ(dec2flt::from_str<velk::f16>(str(buf)).unwrap().bits,
              b % 2 == 0 ? b : b + 1)
        << buf;
  }
  // 2^-25, halfway between zero and the smallest subnormal: to even, zero.
  EXPECT_EQ(
      dec2flt::from_str<velk::f16>("2.98023223876953125e-8").unwrap().bits,
      0x0000);
  EXPECT_EQ(
      dec2flt::from_str<velk::f16>("2.98023223876953126e-8").unwrap().bits,
      0x0001);
  EXPECT_EQ(
      dec2flt::from_str<velk::f16>("8.94069671630859375e-8").unwrap().bits,
      0x0002);
  EXPECT_EQ(dec2flt::from_str<velk::f16>("65519.99").unwrap().bits, 0x7BFF);
  EXPECT_EQ(dec2flt::from_str<velk::f16>("65520").unwrap().bits, 0x7C00);
}

} // namespace
