// The committed 128-bit powers of five of the float parser, checked row by
// row with exact integer arithmetic against the rule that made them.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/src/num/dec2flt/table.h"
#include "tests/support/ref_bignum.h"

namespace {

namespace dec2flt = velk::core::num::dec2flt;
using velk_test::RefBig;

RefBig of128(uint64_t hi, uint64_t lo) {
  RefBig r = RefBig::of(hi);
  r.shl(64).add(RefBig::of(lo));
  return r;
}

TEST(PowerOfFive128, EveryRowFollowsItsRule) {
  ASSERT_EQ(dec2flt::SMALLEST_POWER_OF_FIVE, -342);
  ASSERT_EQ(dec2flt::LARGEST_POWER_OF_FIVE, 308);
  for (int q = -342; q <= 308; ++q) {
    SCOPED_TRACE(q);
    const uint64_t *row =
        dec2flt::POWER_OF_FIVE_128[q - dec2flt::SMALLEST_POWER_OF_FIVE];
    ASSERT_NE(row[0] >> 63, 0u) << "not normalised";
    RefBig t = of128(row[0], row[1]);
    RefBig p = RefBig::of(1);
    p.pow_mul(5, static_cast<size_t>(q < 0 ? -q : q));
    size_t z = p.bit_length();
    if (q >= 0) {
      // The top 128 bits of 5^q: t * 2^s <= 5^q < (t + 1) * 2^s, or 5^q
      // shifted up exactly.
      if (z <= 128) {
        RefBig shifted = p;
        shifted.shl(128 - z);
        EXPECT_EQ(compare(shifted, t), 0);
      } else {
        RefBig low = t, high = t;
        low.shl(z - 128);
        high.add(RefBig::of(1)).shl(z - 128);
        EXPECT_LE(compare(low, p), 0);
        EXPECT_LT(compare(p, high), 0);
      }
      continue;
    }
    // q < 0: with k = z + 127, t approximates 2^k / 5^-q from above.
    RefBig two_k = RefBig::of(1);
    two_k.shl(z + 127);
    RefBig below = t, above = t;
    below.sub(RefBig::of(1)).mul(p);
    above.mul(p);
    if (z <= 64) {
      // Exact: t = floor(2^k / p) + 1.
      EXPECT_LE(compare(below, two_k), 0);
      EXPECT_LT(compare(two_k, above), 0);
    } else {
      // t = floor((floor(2^b / p) + 1) / 2^(z+1)) with b = 2z + 128.
      RefBig two_b = RefBig::of(1);
      two_b.shl(2 * z + 128);
      RefBig lo = t, hi = t;
      lo.shl(z + 1).sub(RefBig::of(1)).mul(p);
      hi.add(RefBig::of(1)).shl(z + 1).sub(RefBig::of(1)).mul(p);
      EXPECT_LE(compare(lo, two_b), 0);
      EXPECT_LT(compare(two_b, hi), 0);
    }
  }
}

} // namespace
