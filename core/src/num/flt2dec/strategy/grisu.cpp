// Loitsch's Grisu with its safety checks: the value (or its upper bound) is
// scaled by a cached power of ten into a 64-bit fixed-point number whose
// integral part has at most 10 decimal digits, digits are cut from it, and
// the known error of the scaling (under one unit in the last place of each
// product) decides whether the digits are provably the correct ones. When
// they are not, the caller gets nothing and runs the exact algorithm.
#include "core/src/num/flt2dec/strategy/grisu.h"

#include "core/src/num/flt2dec/strategy/dragon.h"
#include "core/src/num/flt2dec/strategy/grisu_cached_pow10.h"
#include "core/src/panicking.h"

namespace velk::core::num::flt2dec::strategy::grisu {

using diy_float::Fp;

namespace {

[[noreturn, gnu::cold]] void fail(Str message) {
  core::panicking::panic(message);
}

constexpr u32 POW10_U32[10] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

struct Kappa {
  u32 digits; // the number of decimal digits of x
  u32 pow10;  // 10^(digits - 1)
};

// x / 10^k and x % 10^k for k < 10 without a hardware divide: with
// M = floor(2^64 / 10^k) + 1, the high word of x * M overshoots x / 10^k by
// less than x / 2^64 < 2^-32, too little to reach the next integer, whose
// distance from x / 10^k is at least 1 / 10^k > 2^-30.
constexpr u64 RECIPROCAL_POW10[10] = {0, // k = 0 divides by one
                                      0x199999999999999A,
                                      0x028F5C28F5C28F5D,
                                      0x004189374BC6A7F0,
                                      0x00068DB8BAC710CC,
                                      0x0000A7C5AC471B48,
                                      0x000010C6F7A0B5EE,
                                      0x000001AD7F29ABCB,
                                      0x0000002AF31DC462,
                                      0x000000044B82FA0A};
struct DivRem {
  u32 q;
  u32 r;
};
inline DivRem div_pow10(u32 x, u32 k) {
  if (k == 0)
    return DivRem{x, 0};
  u32 q = static_cast<u32>((static_cast<u128>(x) * RECIPROCAL_POW10[k]) >> 64);
  return DivRem{q, x - q * POW10_U32[k]};
}

// The largest power of ten not above x (x > 0). The bit length b of x
// puts its digit count at t = floor(b * log10(2)) (1233 / 4096 is close
// enough for b <= 32) or one more, which one comparison decides.
Kappa max_pow10_no_more_than(u32 x) {
  u32 bits = 32 - static_cast<u32>(__builtin_clz(x | 1));
  u32 t = (bits * 1233) >> 12;
  u32 n = t + (x >= POW10_U32[t] ? 1 : 0);
  return Kappa{n, POW10_U32[n - 1]};
}

// Moves the last digit of w = plus1 - rest down towards v while that brings
// it nearer v, then checks that the choice is certain. All quantities are
// distances below plus1 in the scaled units: `rest` is that of w, `plus1v`
// that of v, `delta` the width of the widened interval, `ten_kappa` one unit
// of the last digit, `ulp` the error bound of v.
Option<Digits> round_and_weed(Slice<u8> buf, usize len, i16 exp, u64 rest,
                              u64 delta, u64 plus1v, u64 ten_kappa, u64 ulp) {
  // v may lie anywhere in (v - ulp, v + ulp): its distance below plus1 lies
  // in (plus1v - ulp, plus1v + ulp).
  u64 small = plus1v - ulp; // v's highest possible position
  u64 big = plus1v + ulp;   // v's lowest possible position
  u8 &last = buf[len - 1];
  while (
      rest < small && delta - rest >= ten_kappa &&
      (rest + ten_kappa < small || small - rest >= rest + ten_kappa - small)) {
    --last;
    rest += ten_kappa;
  }
  // Had v been at its lowest, would one more step have been better? Then
  // the choice depends on where v really is.
  if (rest < big && delta - rest >= ten_kappa &&
      (rest + ten_kappa < big || big - rest > rest + ten_kappa - big))
    return None;
  // The digits must lie inside the interval narrowed by the errors of both
  // bounds.
  if (2 * ulp <= rest && delta >= 4 * ulp && rest <= delta - 4 * ulp)
    return Some(Digits{len, exp});
  return None;
}

// Rounds digits cut at `len` given the cut-off `rest` below one unit
// `ten_kappa` of the last digit, known within `ulp`; nothing when the error
// straddles the halfway point.
Option<Digits> possibly_round(Slice<u8> buf, usize len, i16 exp, i16 limit,
                              u64 rest, u64 ten_kappa, u64 ulp) {
  if (ulp >= ten_kappa || ten_kappa - ulp <= ulp)
    return None;
  // Surely below half a unit: keep the digits.
  if (ten_kappa - rest > rest && ten_kappa - 2 * rest >= 2 * ulp)
    return Some(Digits{len, exp});
  // Surely above half a unit: round up.
  if (rest > ulp && ten_kappa - (rest - ulp) <= rest - ulp) {
    Option<u8> extra = round_up(Slice<u8>(buf.as_ptr(), len));
    if (extra.is_some()) {
      exp = static_cast<i16>(exp + 1);
      if (exp > limit && len < buf.len())
        buf[len++] = *extra;
    }
    return Some(Digits{len, exp});
  }
  return None;
}

} // namespace

CachedPower cached_power(i16 alpha, i16 gamma) {
  constexpr i32 RANGE = static_cast<i32>(CACHED_POW10_LEN) - 1;
  constexpr i32 DOMAIN = i32{CACHED_POW10_LAST_E} - CACHED_POW10_FIRST_E;
  i32 idx = ((i32{gamma} - CACHED_POW10_FIRST_E) * RANGE) / DOMAIN;
  const CachedPow10 &row = CACHED_POW10[idx];
  (void)alpha;
  return CachedPower{row.k, Fp{row.f, row.e}};
}

Option<Digits> format_shortest_opt(const Decoded &d, Slice<u8> buf) {
  if (d.mant == 0)
    fail("assertion failed: d.mant > 0");
  if (d.minus == 0)
    fail("assertion failed: d.minus > 0");
  if (d.plus == 0)
    fail("assertion failed: d.plus > 0");
  if (d.mant + d.plus < d.mant)
    fail("assertion failed: d.mant.checked_add(d.plus).is_some()");
  if (d.mant < d.minus)
    fail("assertion failed: d.mant.checked_sub(d.minus).is_some()");
  if (buf.len() < MAX_SIG_DIGITS)
    fail("assertion failed: buf.len() >= MAX_SIG_DIGITS");
  if (d.mant + d.plus >= (u64{1} << 61))
    fail("assertion failed: d.mant + d.plus < (1 << 61)");

  Fp plus = Fp{d.mant + d.plus, d.exp}.normalize();
  Fp minus = Fp{d.mant - d.minus, d.exp}.normalize_to(plus.e);
  Fp v = Fp{d.mant, d.exp}.normalize_to(plus.e);

  CachedPower cached = cached_power(static_cast<i16>(ALPHA - plus.e - 64),
                                    static_cast<i16>(GAMMA - plus.e - 64));
  plus = plus.mul(cached.fp);
  minus = minus.mul(cached.fp);
  v = v.mul(cached.fp);

  // Each product is within one unit of the truth, so widen the interval
  // by one unit on each side: no digits outside it can be right, and the
  // first length at which digits fit it is the shortest possible.
  u64 plus1 = plus.f + 1;
  u64 minus1 = minus.f - 1;
  u32 e = static_cast<u32>(-plus.e);
  u64 one = u64{1} << e;

  u32 plus1int = static_cast<u32>(plus1 >> e);
  u64 plus1frac = plus1 & (one - 1);
  Kappa kappa = max_pow10_no_more_than(plus1int);
  i16 exp = static_cast<i16>(static_cast<i32>(kappa.digits) - cached.k);
  u64 delta1 = plus1 - minus1;

  // Digits of the integral part, from the top.
  usize i = 0;
  u32 remainder = plus1int;
  u32 ten_kappa = kappa.pow10;
  for (u32 left = kappa.digits;;) {
    DivRem qr = div_pow10(remainder, left - 1);
    u32 r = qr.r;
    buf[i++] = static_cast<u8>('0' + qr.q);
    u64 plus1rem = (u64{r} << e) + plus1frac;
    if (plus1rem < delta1)
      return round_and_weed(buf, i, exp, plus1rem, delta1, plus1 - v.f,
                            u64{ten_kappa} << e, 1);
    if (--left == 0)
      break;
    ten_kappa /= 10;
    remainder = r;
  }

  // Digits of the fraction: each step scales the remainder, the interval and
  // the error by ten. The interval is at least 2 units wide and the
  // remainder below 2^60, so this stops before the products overflow.
  u64 rem = plus1frac;
  u64 threshold = delta1;
  u64 ulp = 1;
  for (;;) {
    if (i == buf.len())
      return None;
    rem *= 10;
    threshold *= 10;
    ulp *= 10;
    u64 q = rem >> e;
    rem &= one - 1;
    buf[i++] = static_cast<u8>('0' + q);
    if (rem < threshold)
      return round_and_weed(buf, i, exp, rem, threshold, (plus1 - v.f) * ulp,
                            one, ulp);
  }
}

Option<Digits> format_exact_opt(const Decoded &d, Slice<u8> buf, i16 limit) {
  if (d.mant == 0)
    fail("assertion failed: d.mant > 0");
  if (d.mant >= (u64{1} << 61))
    fail("assertion failed: d.mant < (1 << 61)");
  if (buf.is_empty())
    fail("assertion failed: !buf.is_empty()");

  Fp v = Fp{d.mant, d.exp}.normalize();
  CachedPower cached = cached_power(static_cast<i16>(ALPHA - v.e - 64),
                                    static_cast<i16>(GAMMA - v.e - 64));
  v = v.mul(cached.fp);

  u32 e = static_cast<u32>(-v.e);
  u64 one = u64{1} << e;
  u32 vint = static_cast<u32>(v.f >> e);
  u64 vfrac = v.f & (one - 1);
  Kappa kappa = max_pow10_no_more_than(vint);
  i16 exp = static_cast<i16>(static_cast<i32>(kappa.digits) - cached.k);

  // No digit reaches the position `limit`: round the whole value at its own
  // leading position, as the exact algorithm does. One unit there is
  // 10^digits << e, which may not fit, so both sides are divided by ten;
  // the truncation adds at most one to the error.
  if (exp <= limit)
    return possibly_round(buf, 0, exp, limit, v.f / 10, u64{kappa.pow10} << e,
                          2);

  usize len = static_cast<usize>(i32{exp} - i32{limit});
  if (len > buf.len())
    len = buf.len();

  usize i = 0;
  u32 remainder = vint;
  u32 ten_kappa = kappa.pow10;
  for (u32 left = kappa.digits;;) {
    DivRem qr = div_pow10(remainder, left - 1);
    u32 r = qr.r;
    buf[i++] = static_cast<u8>('0' + qr.q);
    if (i == len)
      return possibly_round(buf, len, exp, limit, (u64{r} << e) + vfrac,
                            u64{ten_kappa} << e, 1);
    if (--left == 0)
      break;
    ten_kappa /= 10;
    remainder = r;
  }

  // The fraction: stop (decline) once the scaled error reaches half a unit,
  // past which no further digit can be trusted.
  u64 rem = vfrac;
  u64 err = 1;
  u64 max_err = u64{1} << (e - 1);
  while (err < max_err) {
    rem *= 10;
    err *= 10;
    u64 q = rem >> e;
    rem &= one - 1;
    buf[i++] = static_cast<u8>('0' + q);
    if (i == len)
      return possibly_round(buf, len, exp, limit, rem, one, err);
  }
  return None;
}

Digits format_shortest(const Decoded &d, Slice<u8> buf) {
  Option<Digits> fast = format_shortest_opt(d, buf);
  if (fast.is_some())
    return *fast;
  return dragon::format_shortest(d, buf);
}

Digits format_exact(const Decoded &d, Slice<u8> buf, i16 limit) {
  Option<Digits> fast = format_exact_opt(d, buf, limit);
  if (fast.is_some())
    return *fast;
  return dragon::format_exact(d, buf, limit);
}

} // namespace velk::core::num::flt2dec::strategy::grisu
