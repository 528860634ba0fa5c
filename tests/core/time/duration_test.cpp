// Duration construction, accessors and integer arithmetic, checked against
// 128-bit nanosecond arithmetic as the oracle.
#include "core/src/time.h"

#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

using velk::core::time::Duration;
using u128 = unsigned __int128;

// The overflow tests sit on these limits: seconds fill 64 bits, and the nanosecond argument may be
// as large as 32 bits allow, over four seconds' worth.
constexpr uint64_t U64_MAX = std::numeric_limits<uint64_t>::max();
constexpr uint32_t U32_MAX = std::numeric_limits<uint32_t>::max();
constexpr uint32_t NS = 1'000'000'000;
// U64_MAX is widened before the multiplication, which would wrap in 64 bits. The result is 2^64 *
// 10^9 - 1, below 2^94, so sums of two totals also fit in 128 bits.
constexpr u128 MAX_TOTAL_NANOS = u128{U64_MAX} * NS + (NS - 1);

// Built only from the two accessors, so a result that was not normalised, or was off by one
// nanosecond, shows up as a different total.
u128 total_nanos(Duration d) {
  return u128{d.as_secs()} * NS + d.subsec_nanos();
}

// The duration of `n` nanoseconds; n <= MAX_TOTAL_NANOS.
Duration from_total(u128 n) {
  // The bound on n keeps the quotient within 64 bits; a larger n would be cut silently by the
  // cast.
  return Duration(static_cast<uint64_t>(n / NS), static_cast<uint32_t>(n % NS));
}

std::string show(Duration d) {
  return std::to_string(d.as_secs()) + "s+" + std::to_string(d.subsec_nanos()) +
         "ns";
}

// Constructor arguments, then the normalised parts; nanos may hold a whole second or more,
// want_nanos may not.
struct NewCase {
  uint64_t secs;
  uint32_t nanos;
  uint64_t want_secs;
  uint32_t want_nanos;
};
// U32_MAX nanoseconds are 4 s and 294'967'295 ns, so the last row starts at U64_MAX - 4, the
// largest seconds value that can absorb that carry.
constexpr NewCase NEW_CASES[] = {
    {0, 0, 0, 0},
    {5, 999'999'999, 5, 999'999'999},
    {5, 1'000'000'000, 6, 0},
    {0, U32_MAX, 4, 294'967'295},
    {U64_MAX, 999'999'999, U64_MAX, 999'999'999},
    {U64_MAX - 4, U32_MAX, U64_MAX, 294'967'295},
};

TEST(Duration, NewCarriesWholeSecondsOutOfTheNanoseconds) {
  for (const NewCase &c : NEW_CASES) {
    SCOPED_TRACE(std::to_string(c.secs) + " " + std::to_string(c.nanos));
    Duration d(c.secs, c.nanos);
    EXPECT_EQ(d.as_secs(), c.want_secs);
    EXPECT_EQ(d.subsec_nanos(), c.want_nanos);
  }
}

TEST(Duration, NewIsUsableInConstantExpressions) {
  constexpr Duration d(1, 2'500'000'000u);
  // Checked by the compiler: 2'500'000'000 ns carries 2 s into the 1 s given and leaves half a
  // second.
  static_assert(d.as_secs() == 3 && d.subsec_nanos() == 500'000'000);
  EXPECT_EQ(d, Duration(3, 500'000'000));
}

TEST(Duration, ConstantsHaveTheirValues) {
  EXPECT_EQ(total_nanos(Duration::ZERO), 0u);
  EXPECT_EQ(total_nanos(Duration::NANOSECOND), 1u);
  EXPECT_EQ(total_nanos(Duration::MICROSECOND), 1'000u);
  EXPECT_EQ(total_nanos(Duration::MILLISECOND), 1'000'000u);
  EXPECT_EQ(total_nanos(Duration::SECOND), NS);
  EXPECT_EQ(total_nanos(Duration::MAX), MAX_TOTAL_NANOS);
  EXPECT_TRUE(Duration::ZERO.is_zero());
  EXPECT_FALSE(Duration::NANOSECOND.is_zero());
  EXPECT_EQ(Duration(), Duration::ZERO);
}

TEST(Duration, UnitConstructorsAgreeWithNanosecondArithmetic) {
  // Values on both sides of each unit's step to whole seconds, plus the top of the range. For
  // example, from_millis(1'001) must give 1 s and 1'000'000 ns.
  const uint64_t inputs[] = {0,           1,       999,       1'000,
                             1'001,       999'999, 1'000'000, 123'456'789'012,
                             U64_MAX - 1, U64_MAX};
  for (uint64_t v : inputs) {
    SCOPED_TRACE(v);
    EXPECT_EQ(total_nanos(Duration::from_secs(v)), u128{v} * NS);
    EXPECT_EQ(total_nanos(Duration::from_millis(v)), u128{v} * 1'000'000);
    EXPECT_EQ(total_nanos(Duration::from_micros(v)), u128{v} * 1'000);
    EXPECT_EQ(total_nanos(Duration::from_nanos(v)), u128{v});
  }
}

TEST(Duration, AccessorsSplitAndTotalTheValue) {
  const Duration values[] = {Duration::ZERO, Duration(0, 1),
                             Duration(1, 999'999'999),
                             Duration(59, 123'456'789), Duration::MAX};
  for (Duration d : values) {
    SCOPED_TRACE(show(d));
    u128 n = total_nanos(d);
    EXPECT_EQ(d.as_nanos(), n);
    EXPECT_EQ(d.as_micros(), n / 1'000);
    EXPECT_EQ(d.as_millis(), n / 1'000'000);
    // The subsec accessors leave out whole seconds and truncate: 59 s + 123'456'789 ns gives
    // 123'456 and 123.
    EXPECT_EQ(d.subsec_micros(), d.subsec_nanos() / 1'000);
    EXPECT_EQ(d.subsec_millis(), d.subsec_nanos() / 1'000'000);
  }
}

TEST(Duration, OrderIsLexicographicOnSecondsThenNanoseconds) {
  EXPECT_LT(Duration(0, 999'999'999), Duration(1, 0));
  EXPECT_LT(Duration(1, 0), Duration(1, 1));
  EXPECT_GT(Duration::MAX, Duration(U64_MAX, 999'999'998));
  // Equality holds between different constructor arguments because the carry has already made both
  // values 2 s + 0 ns.
  EXPECT_EQ(Duration(2, 0), Duration(1, 1'000'000'000));
  EXPECT_NE(Duration(2, 0), Duration(2, 1));
}

// Edge pairs for the binary operations; the oracle decides every result.
const Duration EDGES[] = {
    Duration::ZERO,
    Duration::NANOSECOND,
    Duration(0, 999'999'999),
    Duration::SECOND,
    Duration(1, 500'000'000),
    Duration(U64_MAX / 2, 999'999'999),
    Duration(U64_MAX - 1, 999'999'999),
    Duration(U64_MAX, 0),
    Duration(U64_MAX, 1),
    Duration::MAX,
};

// An ASSERT failure in this helper returns from the helper alone, so the callers' loops go on to
// the next pair.
void check_add_sub(Duration a, Duration b) {
  SCOPED_TRACE(show(a) + " op " + show(b));
  u128 x = total_nanos(a), y = total_nanos(b);

  // The limit itself still fits: MAX + ZERO must succeed, while MAX + NANOSECOND must give none
  // and saturate.
  if (x + y <= MAX_TOTAL_NANOS) {
    // Fatal on failure, because the lines below dereference the option.
    ASSERT_TRUE(a.checked_add(b).is_some());
    EXPECT_EQ(total_nanos(*a.checked_add(b)), x + y);
    EXPECT_EQ(a + b, *a.checked_add(b));
    EXPECT_EQ(a.saturating_add(b), *a.checked_add(b));
    Duration c = a;
    c += b;
    EXPECT_EQ(c, a + b);
  } else {
    EXPECT_TRUE(a.checked_add(b).is_none());
    EXPECT_EQ(a.saturating_add(b), Duration::MAX);
  }

  // The comparison comes first because x - y on unsigned totals would wrap when y is larger.
  if (x >= y) {
    ASSERT_TRUE(a.checked_sub(b).is_some());
    EXPECT_EQ(total_nanos(*a.checked_sub(b)), x - y);
    EXPECT_EQ(a - b, *a.checked_sub(b));
    EXPECT_EQ(a.saturating_sub(b), *a.checked_sub(b));
    Duration c = a;
    c -= b;
    EXPECT_EQ(c, a - b);
  } else {
    EXPECT_TRUE(a.checked_sub(b).is_none());
    EXPECT_EQ(a.saturating_sub(b), Duration::ZERO);
  }
  // Runs for both orders of the operands, unlike the plain operators, which are used only where
  // the result is representable.
  EXPECT_EQ(total_nanos(a.abs_diff(b)), x >= y ? x - y : y - x);
}

TEST(Duration, AddAndSubAtTheEdges) {
  for (Duration a : EDGES)
    for (Duration b : EDGES)
      check_add_sub(a, b);
}

TEST(Duration, AddAndSubOnRandomValues) {
  constexpr uint32_t SEED = 0x5EC0DD;
  SCOPED_TRACE("seed " + std::to_string(SEED));
  std::mt19937_64 rng(SEED);
  for (int i = 0; i < 2000; ++i) {
    // Mix small and huge seconds so that carries and overflows both occur.
    uint64_t sa = rng() >> (rng() % 64), sb = rng() >> (rng() % 64);
    // The remainder stays under one second, so the constructor has nothing to carry and cannot
    // push a huge sa past U64_MAX.
    Duration a(sa, static_cast<uint32_t>(rng() % NS));
    Duration b(sb, static_cast<uint32_t>(rng() % NS));
    check_add_sub(a, b);
  }
}

void check_mul_div(Duration a, uint32_t k) {
  SCOPED_TRACE(show(a) + " by " + std::to_string(k));
  u128 x = total_nanos(a);
  // x * k < 2^94 * 2^32, so the oracle product cannot wrap.
  if (x * k <= MAX_TOTAL_NANOS) {
    ASSERT_TRUE(a.checked_mul(k).is_some());
    EXPECT_EQ(total_nanos(*a.checked_mul(k)), x * k);
    EXPECT_EQ(a * k, *a.checked_mul(k));
    EXPECT_EQ(k * a, *a.checked_mul(k));
    EXPECT_EQ(a.saturating_mul(k), *a.checked_mul(k));
  } else {
    EXPECT_TRUE(a.checked_mul(k).is_none());
    EXPECT_EQ(a.saturating_mul(k), Duration::MAX);
  }
  // A zero divisor is tested through checked_div alone; operator/ is left to the other branch.
  if (k == 0) {
    EXPECT_TRUE(a.checked_div(k).is_none());
  } else {
    ASSERT_TRUE(a.checked_div(k).is_some());
    // The oracle's integer division truncates, so the expected quotient is rounded down to a whole
    // nanosecond.
    EXPECT_EQ(total_nanos(*a.checked_div(k)), x / k);
    EXPECT_EQ(a / k, *a.checked_div(k));
  }
}

TEST(Duration, MulAndDivByIntegersAtTheEdges) {
  // The large factors force carries out of the fraction: 999'999'999 ns times U32_MAX is
  // 4'294'967'290 s + 705'032'705 ns.
  const uint32_t factors[] = {0,           1,      2, 3, 7, 1'000'000'000,
                              U32_MAX - 1, U32_MAX};
  for (Duration a : EDGES)
    for (uint32_t k : factors)
      check_mul_div(a, k);
}

TEST(Duration, MulAndDivOnRandomValues) {
  constexpr uint32_t SEED = 0xD1F;
  SCOPED_TRACE("seed " + std::to_string(SEED));
  std::mt19937_64 rng(SEED);
  for (int i = 0; i < 2000; ++i) {
    Duration a(rng() >> (rng() % 64), static_cast<uint32_t>(rng() % NS));
    // Shifting by 32 to 63 leaves 1 to 32 random bits, so the cast loses nothing and small
    // factors, zero included, turn up often.
    check_mul_div(a, static_cast<uint32_t>(rng() >> (32 + rng() % 32)));
  }
}

TEST(Duration, DivRoundsTowardZeroAcrossTheSecondBoundary) {
  // 3 s / 2 moves a remainder second into the fraction; 1 ns / 2 is zero.
  EXPECT_EQ(Duration(3, 0) / 2, Duration(1, 500'000'000));
  EXPECT_EQ(Duration(0, 1) / 2, Duration::ZERO);
  // 2'000'000'001 ns divides by 3 exactly, so the 2 s remainder and the odd nanosecond must be
  // divided together.
  EXPECT_EQ(Duration(2, 1) / 3, Duration(0, 666'666'667));
  EXPECT_EQ(Duration::MAX / U32_MAX, from_total(MAX_TOTAL_NANOS / U32_MAX));
  Duration d(10, 0);
  // 10 s / 4 is exactly 2.5 s; with nothing rounded away, the multiplication below restores the
  // starting value.
  d /= 4;
  EXPECT_EQ(d, Duration(2, 500'000'000));
  d *= 4;
  EXPECT_EQ(d, Duration(10, 0));
}

} // namespace
