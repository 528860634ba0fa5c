// The committed table of cached powers of ten, recomputed row by row with
// exact integer arithmetic, and the choice of a row for every exponent the
// fast digit algorithm can ask about.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/src/num/flt2dec/strategy/grisu.h"
#include "core/src/num/flt2dec/strategy/grisu_cached_pow10.h"
#include "tests/support/ref_bignum.h"

namespace {

namespace grisu = velk::core::num::flt2dec::strategy::grisu;
using velk_test::RefBig;

// |f * 2^e - 10^k| <= 2^(e-1), strictly below when the other rounding
// would also be within half a unit, checked without division: every side is
// multiplied by 2^(1-e) and 10^-k as needed, so that all are integers.
// Returns the comparison of 2 * |f * 2^e - 10^k| with 2^e, scaled.
int half_unit_comparison(uint64_t f, int e, int k) {
  // lhs = 2 * f * 2^e * 10^max(-k,0), rhs = 2 * 10^k * 10^max(-k,0):
  // both scaled by 2^max(-e,0) as well.
  int pe = e < 0 ? -e : 0;
  int pk = k < 0 ? -k : 0;
  RefBig value = RefBig::of(f);
  value.shl(static_cast<size_t>(e + pe + 1))
      .pow_mul(10, static_cast<size_t>(pk));
  RefBig power = RefBig::of(1);
  power.pow_mul(10, static_cast<size_t>(k + pk))
      .shl(static_cast<size_t>(pe + 1));
  RefBig unit = RefBig::of(1);
  unit.shl(static_cast<size_t>(e + pe)).pow_mul(10, static_cast<size_t>(pk));
  RefBig diff =
      compare(value, power) >= 0 ? value.sub(power) : power.sub(value);
  return compare(diff, unit);
}

TEST(CachedPow10, EveryRowIsTheNormalisedNearestPowerOfTen) {
  ASSERT_EQ(grisu::CACHED_POW10_LEN, 81u);
  for (size_t i = 0; i < grisu::CACHED_POW10_LEN; ++i) {
    const grisu::CachedPow10 &row = grisu::CACHED_POW10[i];
    SCOPED_TRACE(testing::Message() << "row " << i << " k " << row.k);
    EXPECT_EQ(row.k, -308 + 8 * static_cast<int>(i));
    EXPECT_NE(row.f >> 63, 0u) << "not normalised";
    // Within half a unit: the nearest, as a tie cannot happen.
    EXPECT_LT(half_unit_comparison(row.f, row.e, row.k), 0);
  }
  EXPECT_EQ(grisu::CACHED_POW10[0].e, -1087);
  EXPECT_EQ(grisu::CACHED_POW10[80].e, 1039);
  EXPECT_EQ(grisu::CACHED_POW10_FIRST_E, -1087);
  EXPECT_EQ(grisu::CACHED_POW10_LAST_E, 1039);
  // 10^12 * 2^24 fits 64 bits: the row is exact.
  EXPECT_EQ(grisu::CACHED_POW10[40].k, 12);
  EXPECT_EQ(grisu::CACHED_POW10[40].e, -24);
  EXPECT_EQ(grisu::CACHED_POW10[40].f, uint64_t{1'000'000'000'000} << 24);
}

TEST(CachedPow10, TheChosenRowFallsInsideTheWindow) {
  // Every normalised binary exponent of a 16-, 32- or 64-bit value, and of
  // the upper bound of its rounding interval.
  for (int e = -1137; e <= 960; ++e) {
    int alpha = grisu::ALPHA - e - 64;
    int gamma = grisu::GAMMA - e - 64;
    grisu::CachedPower p = grisu::cached_power(static_cast<int16_t>(alpha),
                                               static_cast<int16_t>(gamma));
    ASSERT_GE(p.fp.e, alpha) << e;
    ASSERT_LE(p.fp.e, gamma) << e;
  }
}

} // namespace
