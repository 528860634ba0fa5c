// Decimal digit rendering shared by the integer formatting code: the
// digit-pair table, the right-to-left digit writers and the 128-bit split by
// 10^16.
#pragma once

#include "core/src/cxx/type_traits.h"
#include "core/src/primitive.h"

namespace velk::core::fmt::num::imp {

// "00", "01", ... "99": the pair for v in 0-99 starts at 2 * v, and the single
// digit d is the second byte of pair d.
inline constexpr char DEC_DIGITS_LUT[201] =
    "0001020304050607080910111213141516171819"
    "2021222324252627282930313233343536373839"
    "4041424344454647484950515253545556575859"
    "6061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Longest decimal rendering of each unsigned width.
inline constexpr usize U8_DEC_DIGITS = 3;
inline constexpr usize U16_DEC_DIGITS = 5;
inline constexpr usize U32_DEC_DIGITS = 10;
inline constexpr usize U64_DEC_DIGITS = 20;
inline constexpr usize U128_DEC_DIGITS = 39;

inline constexpr u64 TEN_POW_16 = 10'000'000'000'000'000;

namespace detail {
inline void put_pair(u8 *at, u32 v) {
  __builtin_memcpy(at, DEC_DIGITS_LUT + 2 * v, 2);
}
} // namespace detail

// Writes the decimal digits of n so that they end just before `end`, without
// leading zeros ("0" for zero), and returns the first digit written. Four
// digits per division step; the compiler turns the constant divisions into
// multiplications by reciprocals. U is u32 or u64; the caller provides room
// for the longest rendering of U.
template <class U> inline u8 *write_dec(U n, u8 *end) {
  static_assert(cxx::is_same_v<U, u32> || cxx::is_same_v<U, u64>);
  u8 *p = end;
  while (n >= 1000) {
    u32 r = static_cast<u32>(n % 10000);
    n /= 10000;
    p -= 4;
    detail::put_pair(p, r / 100);
    detail::put_pair(p + 2, r % 100);
  }
  // Now n < 1000.
  u32 m = static_cast<u32>(n);
  if (m >= 10) {
    p -= 2;
    detail::put_pair(p, m % 100);
    m /= 100;
  }
  if (m != 0 || p == end)
    *--p = static_cast<u8>(DEC_DIGITS_LUT[2 * m + 1]);
  return p;
}

// Writes exactly 16 digits of n < 10^16 (leading zeros kept) at `start`.
inline void write_dec_16(u64 n, u8 *start) {
  for (usize group = 4; group-- > 0;) {
    u32 r = static_cast<u32>(n % 10000);
    n /= 10000;
    detail::put_pair(start + 4 * group, r / 100);
    detail::put_pair(start + 4 * group + 2, r % 100);
  }
}

// The high 128 bits of the 256-bit product a * b.
[[nodiscard]] constexpr u128 mul_high(u128 a, u128 b) {
  u64 a0 = static_cast<u64>(a), a1 = static_cast<u64>(a >> 64);
  u64 b0 = static_cast<u64>(b), b1 = static_cast<u64>(b >> 64);
  u128 p00 = static_cast<u128>(a0) * b0;
  u128 p01 = static_cast<u128>(a0) * b1;
  u128 p10 = static_cast<u128>(a1) * b0;
  u128 p11 = static_cast<u128>(a1) * b1;
  // The middle column: below 3 * 2^64, so it cannot overflow.
  u128 mid = (p00 >> 64) + static_cast<u64>(p01) + static_cast<u64>(p10);
  return p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
}

namespace detail {
// 10^16 = 2^16 * 5^16, so n / 10^16 = (n >> 16) / 5^16 with a dividend below
// 2^112. With m = ceil(2^150 / 5^16) (113 bits) and 5^16 <= 2^38,
// floor(x * m / 2^150) equals floor(x / 5^16) for every x below 2^112: the
// error x * (m * 5^16 - 2^150) / (5^16 * 2^150) stays below 2^-38 <= 1/5^16,
// too small to reach the next multiple. Avoiding the 128-bit division keeps
// the compiler runtime's __udivti3 out of this layer.
inline constexpr u64 FIVE_POW_16 = 152'587'890'625;

[[nodiscard]] constexpr u128 div_5pow16_reciprocal() {
  // Long division of 2^150 by 5^16, one quotient bit at a time.
  u128 q = 0;
  u64 r = 0;
  for (int bit = 150; bit >= 0; --bit) {
    r = 2 * r + (bit == 150 ? 1 : 0);
    q <<= 1;
    if (r >= FIVE_POW_16) {
      r -= FIVE_POW_16;
      q |= 1;
    }
  }
  return q + (r != 0 ? 1 : 0);
}
inline constexpr u128 RECIP_5_POW_16 = div_5pow16_reciprocal();
static_assert(RECIP_5_POW_16 >> 112 == 1, "the reciprocal has 113 bits");
} // namespace detail

struct DivRem1e16 {
  u128 quot;
  u64 rem;
};

// n / 10^16 and n % 10^16 without a 128-bit division.
[[nodiscard]] constexpr DivRem1e16 div_rem_1e16(u128 n) {
  u128 q = mul_high(n >> 16, detail::RECIP_5_POW_16) >> 22;
  return DivRem1e16{q, static_cast<u64>(n - q * TEN_POW_16)};
}

// As write_dec, for 128-bit values: below 10^16 the 64-bit writer does it;
// above, each split by 10^16 yields 16 digits with leading zeros, and the
// most significant part (below 10^7 after two splits) none. The caller
// provides U128_DEC_DIGITS bytes of room.
inline u8 *write_dec(u128 n, u8 *end) {
  if (n < TEN_POW_16)
    return write_dec(static_cast<u64>(n), end);
  u8 *p = end;
  while (n >= TEN_POW_16) {
    DivRem1e16 split = div_rem_1e16(n);
    p -= 16;
    write_dec_16(split.rem, p);
    n = split.quot;
  }
  return write_dec(static_cast<u64>(n), p);
}

} // namespace velk::core::fmt::num::imp
