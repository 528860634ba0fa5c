// Steele and White's exact digit generation with Burger and Dybvig's
// free-format stopping rule, on fixed-size big numbers. The value, its
// rounding interval and the scale are integers over one common denominator,
// so every comparison is exact.
#include "core/src/num/flt2dec/strategy/dragon.h"

#include "core/src/num/bignum.h"

namespace velk::core::num::flt2dec::strategy::dragon {

using bignum::Big32x40;

namespace {

constexpr u32 POW10[10] = {1,      10,      100,      1000,      10000,
                           100000, 1000000, 10000000, 100000000, 1000000000};
constexpr u32 POW5[8] = {1, 5, 25, 125, 625, 3125, 15625, 78125};
constexpr u32 POW5_8 = 390625;

// 5^(2^j) for j = 4..8 as 32-bit digits, least significant first, computed
// while compiling.
template <usize N> struct Pow5 {
  u32 digits[N] = {};
  usize len = 0;
};
template <usize N> constexpr Pow5<N> pow5(u32 e) {
  Pow5<N> r;
  r.digits[0] = 1;
  r.len = 1;
  for (u32 i = 0; i < e; ++i) {
    u64 carry = 0;
    for (usize j = 0; j < r.len; ++j) {
      u64 p = u64{r.digits[j]} * 5 + carry;
      r.digits[j] = static_cast<u32>(p);
      carry = p >> 32;
    }
    if (carry != 0)
      r.digits[r.len++] = static_cast<u32>(carry);
  }
  return r;
}
constexpr Pow5<2> POW5_16 = pow5<2>(16);
constexpr Pow5<3> POW5_32 = pow5<3>(32);
constexpr Pow5<5> POW5_64 = pow5<5>(64);
constexpr Pow5<10> POW5_128 = pow5<10>(128);
constexpr Pow5<19> POW5_256 = pow5<19>(256);
static_assert(POW5_16.len == 2 && POW5_32.len == 3 && POW5_64.len == 5 &&
              POW5_128.len == 10 && POW5_256.len == 19);

template <usize N> void mul_by(Big32x40 &x, const Pow5<N> &p) {
  x.mul_digits(Slice<const u32>(p.digits, p.len));
}

// x / 10^n, in place.
Big32x40 &div_pow10(Big32x40 &x, usize n) {
  while (n >= 9 && !x.is_zero()) {
    (void)x.div_rem_small(POW10[9]);
    n -= 9;
  }
  if (n < 9)
    (void)x.div_rem_small(POW10[n]);
  return x;
}

// ceil(log10(2^(bit length of v) * 2^exp)) or one less: the decimal
// exponent k with 10^(k-1) < v * 2^exp <= 10^k, possibly one too small.
// 1292913986 / 2^32 is log10(2) rounded down.
i16 estimate_scaling_factor(u64 v, i16 exp) {
  i64 nbits = 64 - __builtin_clzll(v);
  i64 x = (nbits - 1 + exp) * i64{1292913986};
  return static_cast<i16>((x + ((i64{1} << 32) - 1)) >> 32);
}

// One digit: floor(mant / scale), by subtracting 8, 4, 2 and 1 times scale;
// mant keeps the remainder. The digit is below 10 because mant < 10 * scale.
u8 next_digit(Big32x40 &mant, const Big32x40 &scale, const Big32x40 &scale2,
              const Big32x40 &scale4, const Big32x40 &scale8) {
  u8 d = 0;
  if (mant >= scale8) {
    mant.sub(scale8);
    d += 8;
  }
  if (mant >= scale4) {
    mant.sub(scale4);
    d += 4;
  }
  if (mant >= scale2) {
    mant.sub(scale2);
    d += 2;
  }
  if (mant >= scale) {
    mant.sub(scale);
    d += 1;
  }
  return d;
}

} // namespace

Big32x40 &mul_pow10(Big32x40 &x, usize n) {
  if (n < 8)
    return x.mul_small(POW10[n]);
  if ((n & 7) != 0)
    x.mul_small(POW5[n & 7]);
  if ((n & 8) != 0)
    x.mul_small(POW5_8);
  if ((n & 16) != 0)
    mul_by(x, POW5_16);
  if ((n & 32) != 0)
    mul_by(x, POW5_32);
  if ((n & 64) != 0)
    mul_by(x, POW5_64);
  if ((n & 128) != 0)
    mul_by(x, POW5_128);
  if ((n & 256) != 0)
    mul_by(x, POW5_256);
  return x.mul_pow2(n);
}

Digits format_shortest(const Decoded &d, Slice<u8> buf) {
  // The upper bound decides the estimate: the digits must not reach it.
  i16 k = estimate_scaling_factor(d.mant + d.plus, d.exp);

  Big32x40 mant = Big32x40::from_u64(d.mant);
  Big32x40 minus = Big32x40::from_u64(d.minus);
  Big32x40 plus = Big32x40::from_u64(d.plus);
  Big32x40 scale = Big32x40::from_small(1);
  if (d.exp < 0) {
    scale.mul_pow2(static_cast<usize>(-d.exp));
  } else {
    mant.mul_pow2(static_cast<usize>(d.exp));
    minus.mul_pow2(static_cast<usize>(d.exp));
    plus.mul_pow2(static_cast<usize>(d.exp));
  }
  if (k >= 0) {
    mul_pow10(scale, static_cast<usize>(k));
  } else {
    mul_pow10(mant, static_cast<usize>(-k));
    mul_pow10(minus, static_cast<usize>(-k));
    mul_pow10(plus, static_cast<usize>(-k));
  }

  // Fix the estimate: afterwards mant / scale is the value / 10^(k-1), in
  // [1, 10), with the upper bound below 10 (or at it, when not inclusive).
  Big32x40 upper = mant;
  upper.add(plus);
  int c = scale.compare(upper);
  if (c < 0 || (d.inclusive && c == 0)) {
    k = static_cast<i16>(k + 1);
  } else {
    mant.mul_small(10);
    minus.mul_small(10);
    plus.mul_small(10);
  }

  Big32x40 scale2 = scale;
  scale2.mul_pow2(1);
  Big32x40 scale4 = scale;
  scale4.mul_pow2(2);
  Big32x40 scale8 = scale;
  scale8.mul_pow2(3);

  usize i = 0;
  bool down = false, up = false;
  for (;;) {
    buf[i++] =
        static_cast<u8>('0' + next_digit(mant, scale, scale2, scale4, scale8));
    // Stop once the digits so far (down) or the digits one unit higher
    // (up) lie inside the interval.
    int cd = mant.compare(minus);
    down = cd < 0 || (d.inclusive && cd == 0);
    Big32x40 hi = mant;
    hi.add(plus);
    int cu = scale.compare(hi);
    up = cu < 0 || (d.inclusive && cu == 0);
    if (down || up)
      break;
    mant.mul_small(10);
    minus.mul_small(10);
    plus.mul_small(10);
  }

  // With both candidates inside, take the nearer; on a tie, the higher.
  if (up) {
    Big32x40 twice = mant;
    twice.mul_pow2(1);
    if (!down || twice >= scale) {
      Option<u8> extra = round_up(Slice<u8>(buf.as_ptr(), i));
      if (extra.is_some()) {
        buf[i++] = *extra;
        k = static_cast<i16>(k + 1);
      }
    }
  }
  return Digits{i, k};
}

Digits format_exact(const Decoded &d, Slice<u8> buf, i16 limit) {
  i16 k = estimate_scaling_factor(d.mant, d.exp);

  Big32x40 mant = Big32x40::from_u64(d.mant);
  Big32x40 scale = Big32x40::from_small(1);
  if (d.exp < 0)
    scale.mul_pow2(static_cast<usize>(-d.exp));
  else
    mant.mul_pow2(static_cast<usize>(d.exp));
  if (k >= 0)
    mul_pow10(scale, static_cast<usize>(k));
  else
    mul_pow10(mant, static_cast<usize>(-k));

  // A value within half a unit of the buffer's last place below 10^k
  // rounds to 10^k, so it counts as 10^k here: its first digit is then '0'
  // and rounding turns the digits into "10...0". The half matters: with a
  // whole unit, a one-digit buffer would round 0.92 * 10^k to 10^k instead
  // of 0.9 * 10^k.
  Big32x40 probe = scale;
  div_pow10(probe, buf.len());
  (void)probe.div_rem_small(2);
  probe.add(mant);
  if (probe >= scale)
    k = static_cast<i16>(k + 1);
  else
    mant.mul_small(10);

  usize len = 0;
  if (k >= limit) {
    i32 wanted = i32{k} - i32{limit};
    len = static_cast<usize>(wanted) < buf.len() ? static_cast<usize>(wanted)
                                                 : buf.len();
  }

  Big32x40 scale2 = scale;
  scale2.mul_pow2(1);
  Big32x40 scale4 = scale;
  scale4.mul_pow2(2);
  Big32x40 scale8 = scale;
  scale8.mul_pow2(3);

  for (usize i = 0; i < len; ++i) {
    if (mant.is_zero()) {
      // The value is exact in i digits: the rest are zeros, no rounding.
      for (usize j = i; j < len; ++j)
        buf[j] = '0';
      return Digits{len, k};
    }
    buf[i] =
        static_cast<u8>('0' + next_digit(mant, scale, scale2, scale4, scale8));
    mant.mul_small(10);
  }

  // mant is now ten times the remainder: compare it with half a unit.
  Big32x40 half = scale;
  half.mul_small(5);
  int c = mant.compare(half);
  if (c > 0 || (c == 0 && len > 0 && (buf[len - 1] & 1) == 1)) {
    Option<u8> extra = round_up(Slice<u8>(buf.as_ptr(), len));
    if (extra.is_some()) {
      k = static_cast<i16>(k + 1);
      // The carry made one more digit worth showing, if there is room.
      if (k > limit && len < buf.len())
        buf[len++] = *extra;
    }
  }
  return Digits{len, k};
}

} // namespace velk::core::num::flt2dec::strategy::dragon
