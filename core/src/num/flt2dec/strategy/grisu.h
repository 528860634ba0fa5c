// The fast digit algorithm on 64-bit arithmetic with cached powers of ten:
// it either proves its digits correct or declines, and the exact big-number
// algorithm takes over.
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/num/diy_float.h"
#include "core/src/num/flt2dec/decoder.h"
#include "core/src/num/flt2dec/flt2dec.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"

namespace velk::core::num::flt2dec::strategy::grisu {

// The window of binary exponents the scaled value is brought into.
inline constexpr i16 ALPHA = -60;
inline constexpr i16 GAMMA = -32;

// A cached power: fp is 10^k, rounded.
struct CachedPower {
  i16 k;
  diy_float::Fp fp;
};

// The cached power whose binary exponent lies in [alpha, gamma], for a
// window of width at least 28 inside the table's range.
[[nodiscard]] VELK_EXPORT CachedPower cached_power(i16 alpha, i16 gamma);

// The shortest digits, or nothing when 64 bits cannot prove them. Requires
// mant, minus and plus positive, mant >= minus, mant + plus below 2^61 and a
// buffer of at least MAX_SIG_DIGITS bytes (each an assertion).
[[nodiscard]] VELK_EXPORT Option<Digits> format_shortest_opt(const Decoded &d,
                                                             Slice<u8> buf);

// Correctly rounded digits up to the decimal position `limit` (digits worth
// 10^limit and more) and at most `buf.len()` of them, or nothing when 64
// bits cannot prove them. Requires mant positive and below 2^61 and a
// non-empty buffer.
[[nodiscard]] VELK_EXPORT Option<Digits>
format_exact_opt(const Decoded &d, Slice<u8> buf, i16 limit);

// The fast path, falling back to the exact algorithm when it declines.
[[nodiscard]] VELK_EXPORT Digits format_shortest(const Decoded &d,
                                                 Slice<u8> buf);
[[nodiscard]] VELK_EXPORT Digits format_exact(const Decoded &d, Slice<u8> buf,
                                              i16 limit);

} // namespace velk::core::num::flt2dec::strategy::grisu
