// The exact digit algorithm on big numbers: always correct, slower than the
// fast path, which it backs.
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/num/bignum.h"
#include "core/src/num/flt2dec/decoder.h"
#include "core/src/num/flt2dec/flt2dec.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"

namespace velk::core::num::flt2dec::strategy::dragon {

// x * 10^n for n below 512.
VELK_EXPORT bignum::Big32x40 &mul_pow10(bignum::Big32x40 &x, usize n);

// The shortest digits inside the rounding interval, the nearest to the
// value among those of that length, a tie going up. `buf` holds at least
// MAX_SIG_DIGITS bytes.
[[nodiscard]] VELK_EXPORT Digits format_shortest(const Decoded &d,
                                                 Slice<u8> buf);

// Correctly rounded digits (ties to even) up to the decimal position
// `limit` and at most `buf.len()` of them.
[[nodiscard]] VELK_EXPORT Digits format_exact(const Decoded &d, Slice<u8> buf,
                                              i16 limit);

} // namespace velk::core::num::flt2dec::strategy::dragon
