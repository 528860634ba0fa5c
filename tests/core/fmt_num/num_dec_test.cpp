// The decimal core: `format_into`, `_fmt`, and the 128-bit split by 10^16.
#include "core/src/fmt/num.h"

#include <gtest/gtest.h>

#include <charconv>
#include <csignal>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "core/src/fmt/num_dec.h"
#include "tests/support/child_process.h"
#include "tests/support/int_reference.h"

namespace {

namespace num = velk::core::fmt::num;
namespace ref = velk_test::int_reference;
using U128 = unsigned __int128;
using I128 = __int128;

// 10^16 fits in 64 bits, so the `ull` literal is exact. The type is 128 bits wide so that `TEN_16
// * TEN_16`, which is 10^32, is computed without wrapping.
constexpr U128 TEN_16 = 10'000'000'000'000'000ull;
constexpr U128 U128_MAX = ~static_cast<U128>(0);
// The bit is shifted as an unsigned value and only then converted, which gives the two's
// complement minimum, -2^127.
constexpr I128 I128_MIN = static_cast<I128>(static_cast<U128>(1) << 127);

std::string text(velk::Str s) { return std::string(s.as_ptr(), s.len()); }

// `std::to_chars` writes no terminator, so the length comes from the returned pointer. The 64-bit
// and narrower values passed here need at most 20 characters.
template <class T> std::string to_chars_text(T v) {
  char buf[40];
  return std::string(buf, std::to_chars(buf, buf + sizeof(buf), v).ptr);
}

// The view returned by format_into ends exactly at the end of the buffer.
template <class T> void expect_format_into(T v, const std::string &expected) {
  num::NumBuffer buf;
  velk::Str s = num::format_into(v, buf);
  EXPECT_EQ(text(s), expected);
  EXPECT_EQ(reinterpret_cast<const velk::u8 *>(s.as_ptr()) + s.len(),
            buf.bytes + num::NumBuffer::LEN);
}

TEST(FormatInto, WritesAtTheEndOfTheBuffer) {
  expect_format_into(-5, "-5");
  expect_format_into(0, "0");
  // -128 has no positive counterpart in eight bits, so this fails if the magnitude is taken by
  // negating within the signed type. The minimum values below do the same for the wider types.
  expect_format_into(static_cast<signed char>(-128), "-128");
  expect_format_into(static_cast<unsigned short>(65535), "65535");
  expect_format_into(std::numeric_limits<long long>::min(),
                     "-9223372036854775808");
  expect_format_into(std::numeric_limits<unsigned long long>::max(),
                     "18446744073709551615");
  // `velk::i64` and `long long` may be distinct types of the same width, so both spellings are
  // checked.
  expect_format_into(std::numeric_limits<velk::i64>::min(),
                     "-9223372036854775808");
  expect_format_into(std::numeric_limits<velk::u64>::max(),
                     "18446744073709551615");
  expect_format_into(U128_MAX, "340282366920938463463374607431768211455");
  expect_format_into(I128_MIN, "-170141183460469231731687303715884105728");
  expect_format_into(-static_cast<I128>(TEN_16), "-10000000000000000");
  expect_format_into(static_cast<U128>(0), "0");
}

TEST(FormatInto, RandomValuesMatchOracle) {
  const uint64_t seed = 0x5eed1e16;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (int i = 0; i < 20000; ++i) {
    // The shift by 0 to 127 spreads the values over short and long digit counts. Without it,
    // nearly every 128-bit value would have 37 to 39 digits.
    U128 bits = ((static_cast<U128>(rng()) << 64) | rng()) >> (rng() % 128);
    num::NumBuffer buf;
    velk::i64 s64 = static_cast<velk::i64>(bits);
    velk::u32 u32 = static_cast<velk::u32>(bits);
    ASSERT_EQ(text(num::format_into(s64, buf)), to_chars_text(s64));
    ASSERT_EQ(text(num::format_into(u32, buf)), to_chars_text(u32));
    ASSERT_EQ(text(num::format_into(bits, buf)), ref::in_base(bits, 10, false));
    I128 s128 = static_cast<I128>(bits);
    // The magnitude is negated as an unsigned value, where wrapping is defined. Negating the
    // minimum as `I128` would overflow, while here 2^127 maps to itself and prints correctly.
    std::string expected128 =
        s128 < 0 ? "-" + ref::in_base(-static_cast<U128>(s128), 10, false)
                 : ref::in_base(bits, 10, false);
    ASSERT_EQ(text(num::format_into(s128, buf)), expected128);
  }
}

TEST(Fmt, WritesDigitsIntoTheEndOfTheGivenLength) {
  struct Case {
    U128 value;
    size_t length;
    const char *expected;
  };
  // Lengths are chosen around the digit count: 12345 gets five bytes, an exact fit, and then six,
  // which leaves one spare byte in front. 10^32 needs all 33 bytes and the 128-bit maximum all 39.
  const Case cases[] = {
      {0, 1, "0"},
      {7, 39, "7"},
      {12345, 5, "12345"}, // exactly the digits, shorter than the longest
      {12345, 6, "12345"},
      {4294967295u, 10, "4294967295"},
      {TEN_16 * TEN_16, 33, "100000000000000000000000000000000"},
      {U128_MAX, 39, "340282366920938463463374607431768211455"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expected);
    // One guard byte sits on each side of the span handed to `_fmt`. For length 5 the string has
    // seven bytes, and the writable ones are indices 1 to 5.
    std::string buf(c.length + 2, '#');
    velk::u8 *start = reinterpret_cast<velk::u8 *>(&buf[1]);
    // Digits are right-aligned in the span: 7 with length 39 lands in `start[38]`, and the
    // returned view covers that byte alone.
    velk::Str s = num::_fmt(c.value, start, c.length);
    EXPECT_EQ(text(s), c.expected);
    EXPECT_EQ(reinterpret_cast<const velk::u8 *>(s.as_ptr()) + s.len(),
              start + c.length);
    // Nothing outside [start, start + length) is touched.
    EXPECT_EQ(buf.front(), '#');
    EXPECT_EQ(buf.back(), '#');
    // The same value goes through the narrower overloads only when it fits, since a truncated
    // value would print other digits. Reusing the buffer is fine because the first result has
    // already been compared.
    if (c.value <= std::numeric_limits<velk::u64>::max()) {
      velk::u64 v64 = static_cast<velk::u64>(c.value);
      EXPECT_EQ(text(num::_fmt(v64, start, c.length)), c.expected);
    }
    if (c.value <= 0xFFFFFFFFu) {
      velk::u32 v32 = static_cast<velk::u32>(c.value);
      EXPECT_EQ(text(num::_fmt(v32, start, c.length)), c.expected);
    }
  }
  velk::u8 small[3];
  EXPECT_EQ(text(num::_fmt(static_cast<velk::u8>(255), small, 3)), "255");
  EXPECT_EQ(text(num::_fmt(static_cast<unsigned long long>(99), small, 2)),
            "99");
}

TEST(Fmt, PanicsWhenTheDigitsDoNotFit) {
  // The panic may end the process, so the call runs in a child and the parent inspects its exit
  // status and stderr.
  velk_test::ChildResult r = velk_test::run_child("core_fmt_num_short_buffer");
  // Aborts while panics do not unwind; exits with 101 from main once they do.
  EXPECT_TRUE(r.killed_by(SIGABRT) || r.exit_code() == 101) << r.describe();
  // The pattern pins the source position of the `_fmt` call in short_buffer.cpp, so moving that
  // call means updating the pattern as well. The panic has to name the caller's file.
  EXPECT_TRUE(testing::internal::RE::PartialMatch(
      r.stderr_text,
      testing::internal::RE("panicked at [^\n]*short_buffer\\.cpp:7:[0-9]+:\n"
                            "decimal digits do not fit in the buffer\n")))
      << r.describe();
}

TEST(DivRem1e16, MatchesDivision) {
  // The fixed values sit where a quotient estimate is most likely to slip: next to 10^16 and
  // 10^32, at powers of two, and at the largest multiple of 10^16 below 2^128.
  std::vector<U128> values = {0,
                              1,
                              TEN_16 - 1,
                              TEN_16,
                              TEN_16 + 1,
                              TEN_16 * TEN_16 - 1,
                              TEN_16 * TEN_16,
                              TEN_16 * TEN_16 + 1,
                              (static_cast<U128>(1) << 112) - 1,
                              static_cast<U128>(1) << 112,
                              static_cast<U128>(1) << 127,
                              U128_MAX,
                              U128_MAX - TEN_16,
                              U128_MAX / TEN_16 * TEN_16,
                              U128_MAX / TEN_16 * TEN_16 - 1};
  const uint64_t seed = 0xd1f1e16;
  std::mt19937_64 rng(seed);
  for (int i = 0; i < 20000; ++i) {
    U128 bits = ((static_cast<U128>(rng()) << 64) | rng()) >> (rng() % 128);
    values.push_back(bits);
    // Neighbours of multiples of 10^16, where a quotient off by one shows.
    U128 multiple = bits / TEN_16 * TEN_16;
    values.push_back(multiple);
    // Zero has no lower neighbour: subtracting one would wrap to the 128-bit maximum.
    if (multiple != 0)
      values.push_back(multiple - 1);
  }
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  for (U128 n : values) {
    num::imp::DivRem1e16 d = num::imp::div_rem_1e16(n);
    ASSERT_EQ(d.quot, n / TEN_16) << ref::in_base(n, 10, false);
    // A remainder is below 10^16, so the cast to 64 bits loses nothing.
    ASSERT_EQ(d.rem, static_cast<velk::u64>(n % TEN_16))
        << ref::in_base(n, 10, false);
  }
}

} // namespace
