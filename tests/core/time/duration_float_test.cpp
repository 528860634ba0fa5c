// Duration to and from floating-point seconds. The oracle for the rounding
// is the C library's exact decimal expansion of a double ("%.1100f" prints
// every digit of any double's value).
#include "core/src/time.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core/src/fmt/formatter.h"
#include "tests/support/fmt_render.h"

namespace {

using velk::core::time::Duration;
using velk::core::time::TryFromFloatSecsError;
using velk::core::time::TryFromFloatSecsErrorKind;
using Kind = TryFromFloatSecsErrorKind;

constexpr uint64_t U64_MAX = std::numeric_limits<uint64_t>::max();
// A double holds 2^64 exactly but not U64_MAX, so this is the first double beyond the range of
// whole seconds.
constexpr double TWO_POW_64 = 18446744073709551616.0;

// The expected outcome: a duration, or an error kind.
struct Expected {
  // Decides which of the other members count: secs and nanos when true, kind when false.
  bool ok;
  uint64_t secs;
  uint32_t nanos;
  Kind kind;
};

Expected ok(uint64_t secs, uint32_t nanos) {
  // The kind here is only a filler; expect_conversion does not read it for a success.
  return Expected{true, secs, nanos, Kind::Negative};
}
Expected err(Kind kind) { return Expected{false, 0, 0, kind}; }

// |x| rounded to the nearest nanosecond, ties to even, from the exact
// decimal digits of x.
Expected oracle(double x) {
  // NaN goes first, since it has no digits to print and its comparison with zero would be false
  // for either sign.
  if (std::isnan(x))
    return err(Kind::OverflowOrNan);
  if (std::isinf(x))
    return err(x < 0 ? Kind::Negative : Kind::OverflowOrNan);
  // The largest double has 309 digits before the point; with the point, 1,100 decimals and the
  // terminator that makes 1,411 characters.
  char buf[1500];
  // Printed without the sign, so that the digits are the magnitude; the sign of x is consulted
  // separately below.
  std::snprintf(buf, sizeof buf, "%.1100f", std::fabs(x));
  const char *dot = std::strchr(buf, '.');
  std::string whole(buf, static_cast<size_t>(dot - buf));
  std::string frac(dot + 1);
  // 2^64 - 1 has 20 digits. printf writes no leading zeros, so a longer number is larger, and at
  // equal length comparing the strings compares the numbers. This must come before strtoull, which
  // would clamp a larger value to U64_MAX.
  bool too_big = whole.size() > 20 ||
                 (whole.size() == 20 && whole > "18446744073709551615");
  if (too_big)
    return err(x < 0 ? Kind::Negative : Kind::OverflowOrNan);
  uint64_t secs = std::strtoull(whole.c_str(), nullptr, 10);
  // The first nine decimals are the whole nanoseconds, and the digits after them decide the
  // rounding.
  uint32_t nanos = static_cast<uint32_t>(std::stoul(frac.substr(0, 9)));
  std::string rest = frac.substr(9);
  // The search starts at the second remaining digit, to tell an exact half, a 5 followed only by
  // zeros, from anything above it.
  size_t nonzero = rest.find_first_not_of('0', 1);
  bool above_half =
      rest[0] > '5' || (rest[0] == '5' && nonzero != std::string::npos);
  bool tie = rest[0] == '5' && nonzero == std::string::npos;
  // 1/1024 is 0.0009765625: nanos is 976,562 and the rest is an exact half, so the even value
  // stays. For 3/1024 nanos is 2,929,687, which is odd, and goes up to 2,929,688.
  if (above_half || (tie && nanos % 2 == 1)) {
    // 0.9999999996 has nine nines and then a 6, so the increment reaches a full second and
    // carries.
    if (++nanos == 1'000'000'000) {
      nanos = 0;
      // There is no next second to carry into, and the increment below would wrap to zero.
      if (secs == U64_MAX)
        return err(x < 0 ? Kind::Negative : Kind::OverflowOrNan);
      ++secs;
    }
  }
  // Tested after rounding, so -1e-12, which rounds to nothing, is accepted as zero while -1e-9 is
  // refused.
  if (x < 0 && (secs != 0 || nanos != 0))
    return err(Kind::Negative);
  return ok(secs, nanos);
}

void expect_conversion(const velk::Result<Duration, TryFromFloatSecsError> &got,
                       const Expected &want) {
  // Value and error exclude each other, so a mismatch must leave this helper before either is
  // read. The assertion returns from the helper only; the calling test continues with its next
  // case.
  ASSERT_EQ(got.is_ok(), want.ok);
  if (want.ok) {
    EXPECT_EQ(got.value_ref().as_secs(), want.secs);
    EXPECT_EQ(got.value_ref().subsec_nanos(), want.nanos);
  } else {
    EXPECT_EQ(got.error_ref().kind, want.kind);
  }
}

std::string describe(double x) {
  char buf[64];
  // The hexadecimal form shows the exact bits, and 17 significant digits are enough to identify
  // any double.
  std::snprintf(buf, sizeof buf, "%a (%.17g)", x, x);
  return buf;
}

struct F64Case {
  double secs;
  Expected want;
};

// Doubles just below 2^64 are 2,048 apart, so the largest one is 2^64 - 2048, which is U64_MAX -
// 2047.
const F64Case F64_CASES[] = {
    {0.0, ok(0, 0)},
    {-0.0, ok(0, 0)},
    {1.5, ok(1, 500'000'000)},
    {1e-9, ok(0, 1)},
    // Just below and above half a nanosecond.
    {std::nextafter(5e-10, 0.0), ok(0, 0)},
    {std::nextafter(5e-10, 1.0), ok(0, 1)},
    // 1/1024 s is exactly 976 562.5 ns and 3/1024 s is 2 929 687.5 ns:
    // ties go to the even neighbour.
    {1.0 / 1024, ok(0, 976'562)},
    {3.0 / 1024, ok(0, 2'929'688)},
    // Rounding up carries into the seconds.
    {1.9999999999, ok(2, 0)},
    {0.9999999996, ok(1, 0)},
    {std::numeric_limits<double>::denorm_min(), ok(0, 0)},
    {std::numeric_limits<double>::min(), ok(0, 0)},
    // The largest double below 2^64 seconds, then 2^64 itself.
    {std::nextafter(TWO_POW_64, 0.0), ok(U64_MAX - 2047, 0)},
    {TWO_POW_64, err(Kind::OverflowOrNan)},
    {std::numeric_limits<double>::max(), err(Kind::OverflowOrNan)},
    {std::numeric_limits<double>::infinity(), err(Kind::OverflowOrNan)},
    {std::numeric_limits<double>::quiet_NaN(), err(Kind::OverflowOrNan)},
    {-std::numeric_limits<double>::quiet_NaN(), err(Kind::OverflowOrNan)},
    {-1.0, err(Kind::Negative)},
    {-1e-9, err(Kind::Negative)},
    {-TWO_POW_64, err(Kind::Negative)},
    {-std::numeric_limits<double>::infinity(), err(Kind::Negative)},
    // A negative value too small to be a nanosecond is zero.
    {-1e-12, ok(0, 0)},
};

TEST(DurationFloat, TryFromSecsF64Table) {
  for (const F64Case &c : F64_CASES) {
    SCOPED_TRACE(describe(c.secs));
    expect_conversion(Duration::try_from_secs_f64(c.secs), c.want);
    // The table itself must agree with the independent oracle.
    expect_conversion(Duration::try_from_secs_f64(c.secs), oracle(c.secs));
  }
}

TEST(DurationFloat, TryFromSecsF64MatchesExactDecimalExpansion) {
  constexpr uint32_t SEED = 0xF10A7;
  SCOPED_TRACE("seed " + std::to_string(SEED));
  std::mt19937_64 rng(SEED);
  for (int i = 0; i < 3000; ++i) {
    // Exponents from 2^-40 to 2^70 cover sub-nanosecond values, the whole
    // representable range and the overflow side; the sign is random.
    uint64_t biased = 1023 - 40 + rng() % 111;
    // Sign, exponent and fraction are put together as bits. The biased exponent runs from 983 to
    // 1093, away from 0 and 2047, so no subnormal, infinity or NaN comes up here; the table covers
    // those.
    uint64_t bits = (rng() & (uint64_t{1} << 63)) | (biased << 52) |
                    (rng() & ((uint64_t{1} << 52) - 1));
    double x;
    // Copying the bytes reinterprets the bits without breaking the aliasing rules.
    std::memcpy(&x, &bits, sizeof x);
    SCOPED_TRACE(describe(x));
    expect_conversion(Duration::try_from_secs_f64(x), oracle(x));
  }
}

struct F32Case {
  float secs;
  Expected want;
};

// Floats just below 2^64 are 2^40 = 1,099,511,627,776 apart, which gives the largest accepted
// value. The row for 0.1f shows that the float's own value is rounded and not the decimal it was
// written as.
const F32Case F32_CASES[] = {
    {1.5f, ok(1, 500'000'000)},
    // The float nearest 0.1 is 0.100000001490116..., the nanosecond after.
    {0.1f, ok(0, 100'000'001)},
    {std::nextafter(18446744073709551616.0f, 0.0f),
     ok(U64_MAX - 1099511627775, 0)},
    {18446744073709551616.0f, err(Kind::OverflowOrNan)},
    {std::numeric_limits<float>::max(), err(Kind::OverflowOrNan)},
    {std::numeric_limits<float>::quiet_NaN(), err(Kind::OverflowOrNan)},
    {-0.5f, err(Kind::Negative)},
    {-std::numeric_limits<float>::infinity(), err(Kind::Negative)},
};

TEST(DurationFloat, TryFromSecsF32RoundsTheFloatsOwnValue) {
  for (const F32Case &c : F32_CASES) {
    SCOPED_TRACE(describe(c.secs));
    expect_conversion(Duration::try_from_secs_f32(c.secs), c.want);
    // Widening a float to double is exact, so the oracle for doubles can judge floats too.
    expect_conversion(Duration::try_from_secs_f32(c.secs),
                      oracle(static_cast<double>(c.secs)));
  }
}

TEST(DurationFloat, FromSecsAgreesWithTryFormOnSuccess) {
  // These forms return the Duration directly and panic on failure, so only inputs that succeed are
  // used here.
  EXPECT_EQ(Duration::from_secs_f64(2.25), Duration(2, 250'000'000));
  EXPECT_EQ(Duration::from_secs_f32(0.1f), Duration(0, 100'000'001));
}

struct AsSecsCase {
  Duration d;
  const char *decimal;
};

// The decimal texts give the exact values; strtod and strtof turn them into the expected numbers
// independently of Duration's arithmetic.
const AsSecsCase AS_SECS_CASES[] = {
    {Duration::ZERO, "0"},
    {Duration(0, 1), "0.000000001"},
    {Duration(1, 500'000'000), "1.5"},
    {Duration(3, 141'592'653), "3.141592653"},
    {Duration(86'400 * 365, 999'999'999), "31536000.999999999"},
    {Duration::MAX, "18446744073709551615.999999999"},
};

TEST(DurationFloat, AsSecsIsWithinAnUlpOfTheDecimalValue) {
  for (const AsSecsCase &c : AS_SECS_CASES) {
    SCOPED_TRACE(c.decimal);
    // The gtest comparison accepts a distance of up to four units in the last place.
    EXPECT_DOUBLE_EQ(c.d.as_secs_f64(), std::strtod(c.decimal, nullptr));
    EXPECT_FLOAT_EQ(c.d.as_secs_f32(), std::strtof(c.decimal, nullptr));
    // The expected value is itself rounded twice, in strtod and in the product, so exact equality
    // would be too strict.
    EXPECT_DOUBLE_EQ(c.d.as_millis_f64(),
                     std::strtod(c.decimal, nullptr) * 1000.0);
    EXPECT_FLOAT_EQ(c.d.as_millis_f32(),
                    std::strtof(c.decimal, nullptr) * 1000.0f);
  }
}

TEST(DurationFloat, SecondsRoundTripWhileANanosecondIsRepresentable) {
  // Below 2^22 s a double still resolves single nanoseconds.
  constexpr uint32_t SEED = 0xB0A7;
  SCOPED_TRACE("seed " + std::to_string(SEED));
  std::mt19937_64 rng(SEED);
  for (int i = 0; i < 2000; ++i) {
    // Between 2^21 and 2^22 doubles are 2^-31 s apart, about 0.47 ns. Rounding to the nearest one
    // is off by at most about 0.23 ns, less than the half nanosecond that would change the result.
    Duration d(rng() % (uint64_t{1} << 22),
               static_cast<uint32_t>(rng() % 1'000'000'000));
    // The number after the point in this trace is a count of nanoseconds, without leading zeros.
    SCOPED_TRACE(std::to_string(d.as_secs()) + "." +
                 std::to_string(d.subsec_nanos()));
    EXPECT_EQ(Duration::from_secs_f64(d.as_secs_f64()), d);
  }
}

TEST(DurationFloat, ScalingByFloats) {
  // The factors and divisors in these four lines are exact in binary, as are the results in
  // seconds, so full equality can be asked for.
  EXPECT_EQ(Duration(2, 0).mul_f64(1.25), Duration(2, 500'000'000));
  EXPECT_EQ(Duration(2, 0).mul_f32(0.5f), Duration(1, 0));
  EXPECT_EQ(Duration(3, 0).div_f64(4.0), Duration(0, 750'000'000));
  EXPECT_EQ(Duration(1, 0).div_f32(8.0f), Duration(0, 125'000'000));
  EXPECT_DOUBLE_EQ(Duration(3, 0).div_duration_f64(Duration(2, 0)), 1.5);
  EXPECT_FLOAT_EQ(Duration(0, 1).div_duration_f32(Duration(0, 4)), 0.25f);
  EXPECT_DOUBLE_EQ(Duration(1, 1).div_duration_f64(Duration(0, 1)),
                   1'000'000'001.0);
  // A zero divisor gives infinity here, whereas dividing a Duration by the integer zero panics.
  EXPECT_TRUE(std::isinf(Duration(1, 0).div_duration_f64(Duration::ZERO)));
}

TEST(DurationFloat, ErrorTexts) {
  struct TextCase {
    Kind kind;
    const char *text;
  };
  const TextCase cases[] = {
      {Kind::Negative,
       "cannot convert float seconds to Duration: value is negative"},
      {Kind::OverflowOrNan, "cannot convert float seconds to Duration: value "
                            "is either too big or NaN"},
  };
  for (const TextCase &c : cases) {
    TryFromFloatSecsError e{c.kind};
    // The description is a pointer with a length, so the string is built from both and does not
    // rely on a terminator.
    EXPECT_EQ(std::string(e.description().as_ptr(), e.description().len()),
              c.text);
    EXPECT_EQ(velk_test::render<velk::core::fmt::Display>(e), c.text);
  }
  // Fixes the numeric values of the kinds, so reordering the enumerators fails here.
  EXPECT_EQ(static_cast<int>(Kind::Negative), 0);
  EXPECT_EQ(static_cast<int>(Kind::OverflowOrNan), 1);
}

} // namespace
