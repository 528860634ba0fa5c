// The fixed-size big numbers against the reference model: random sequences
// of every operation, the comparisons and bit queries, the Debug form, and
// the panics when a result does not fit.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/src/num/bignum.h"
#include "tests/support/fmt_render.h"
#include "tests/support/panic_report.h"
#include "tests/support/ref_bignum.h"

namespace {

using velk::core::num::bignum::Big32x40;
using velk_test::RefBig;

// The digits in use without leading zero digits, as the model keeps them.
std::vector<uint32_t> value_of(const Big32x40 &x) {
  std::vector<uint32_t> v(x.digits().begin(), x.digits().end());
  // Digits are stored least significant first, so leading zeros sit at the back. A zero value ends
  // as an empty vector.
  while (!v.empty() && v.back() == 0)
    v.pop_back();
  return v;
}

// Builds the number from its top digit down, shifting by one 32-bit digit before each addition:
// digits {5, 1} give 1, then 1 * 2^32 + 5. An empty model stays zero.
Big32x40 from_ref(const RefBig &r) {
  Big32x40 x = Big32x40::from_small(0);
  for (size_t i = r.d.size(); i-- > 0;) {
    x.mul_pow2(32);
    x.add_small(r.d[i]);
  }
  return x;
}

RefBig random_ref(std::mt19937_64 &rng, size_t max_digits) {
  RefBig r;
  size_t n = rng() % (max_digits + 1);
  // About half the digits are shifted right by 40, which leaves them below 2^24, so short digits
  // are mixed with full 32-bit ones. The top digit may come out zero, hence the trim.
  for (size_t i = 0; i < n; ++i)
    r.d.push_back(static_cast<uint32_t>(rng() >> (rng() % 2 == 0 ? 0 : 40)));
  r.trim();
  return r;
}

TEST(Big32x40, RandomOperationsMatchTheReferenceModel) {
  const uint64_t seed = 0xb16;
  std::mt19937_64 rng(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  for (int round = 0; round < 3000; ++round) {
    // Twelve digits are at most 384 bits, which keeps every operation below inside 1280 bits: a
    // shift by 699 reaches 1083 bits, 5^299 adds at most 695, and a product needs 768. Raising any
    // of these limits can turn a round into an overflow panic.
    RefBig ra = random_ref(rng, 12), rb = random_ref(rng, 12);
    Big32x40 a = from_ref(ra), b = from_ref(rb);
    ASSERT_EQ(value_of(a), ra.d);
    ASSERT_EQ(a.compare(b), compare(ra, rb));
    ASSERT_EQ(a == b, compare(ra, rb) == 0);
    ASSERT_EQ(a < b, compare(ra, rb) < 0);
    ASSERT_EQ(a.is_zero(), ra.is_zero());
    ASSERT_EQ(a.bit_length(), ra.bit_length());
    // Runs past bit 383, the highest an operand can have, so bits above the value are queried too.
    for (size_t i = 0; i < 420; i += 1 + rng() % 7)
      ASSERT_EQ(a.get_bit(i), ra.bit(i)) << i;
    switch (rng() % 8) {
    case 0:
      a.add(b);
      ra.add(rb);
      break;
    case 1: {
      uint32_t s = static_cast<uint32_t>(rng());
      a.add_small(s);
      ra.add(RefBig::of(s));
      break;
    }
    case 2:
      // Subtraction must not go below zero, so the smaller operand is always taken from the
      // larger. The swapped branch copies its result into a and ra because the check after the
      // switch reads only those.
      if (compare(ra, rb) >= 0) {
        a.sub(b);
        ra.sub(rb);
      } else {
        b.sub(a);
        rb.sub(ra);
        a = b;
        ra = rb;
      }
      break;
    case 3: {
      uint32_t m = static_cast<uint32_t>(rng());
      a.mul_small(m);
      ra.mul_small(m);
      break;
    }
    case 4: {
      size_t bits = rng() % 700;
      a.mul_pow2(bits);
      ra.shl(bits);
      break;
    }
    case 5: {
      size_t e = rng() % 300;
      a.mul_pow5(e);
      ra.pow_mul(5, e);
      break;
    }
    case 6:
      a.mul_digits(b.digits());
      ra.mul(rb);
      break;
    case 7: {
      // Setting the low bit keeps the divisor from being zero.
      uint32_t m = static_cast<uint32_t>(rng() | 1);
      ASSERT_EQ(a.div_rem_small(m), ra.div_small(m));
      break;
    }
    }
    ASSERT_EQ(value_of(a), ra.d) << "round " << round;
  }
}

TEST(Big32x40, FillsAllFortyDigits) {
  // 2^1279 is the largest power of two that fits; 1279 bits of ones too.
  Big32x40 x = Big32x40::from_small(1);
  x.mul_pow2(1279);
  EXPECT_EQ(x.bit_length(), 1280u);
  EXPECT_TRUE(x.get_bit(1279));
  EXPECT_FALSE(x.get_bit(1278));
  EXPECT_FALSE(x.get_bit(5000));
  Big32x40 ones = x;
  // The order matters: 2^1279 - 1 + 2^1279 is 2^1280 - 1, all ones, while adding first would
  // overflow.
  ones.sub(Big32x40::from_small(1)).add(x);
  EXPECT_EQ(ones.bit_length(), 1280u);
  EXPECT_EQ(value_of(ones), std::vector<uint32_t>(40, 0xFFFF'FFFF));
}

TEST(Big32x40, DebugShowsTheTopDigitAndEightHexDigitsPerLowerOne) {
  struct Case {
    uint64_t value;
    const char *text;
  };
  const Case cases[] = {
      {0, "0x0"},
      {0xabc, "0xabc"},
      {(uint64_t{1} << 32) + 5, "0x1_00000005"},
      {~uint64_t{0}, "0xffffffff_ffffffff"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(
        velk_test::render<velk::core::fmt::Debug>(Big32x40::from_u64(c.value)),
        c.text);
  Big32x40 x = Big32x40::from_small(0x12);
  x.mul_pow2(64);
  EXPECT_EQ(velk_test::render<velk::core::fmt::Debug>(x),
            "0x12_00000000_00000000");
}

TEST(Big32x40, ResultsThatDoNotFitPanic) {
  // Each name selects a function in the table of child/bignum_panics.cpp, so the two lists must
  // change together.
  const velk_test::PanicCase cases[] = {
      {"mul_pow2", "bignum overflow"}, {"mul_small", "bignum overflow"},
      {"add", "bignum overflow"},      {"mul_digits", "bignum overflow"},
      {"sub", "bignum underflow"},
  };
  velk_test::expect_each_run_panics("core_num_bignum_panics", cases);
}

} // namespace
