// Decoding a binary floating-point value into an exact rational interval:
// the value and the range of reals that round to it.
#pragma once

#include "core/src/cxx/bit.h"
#include "core/src/primitive.h"

namespace velk::core::num::flt2dec {

// A finite non-zero value mant * 2^exp. Every real strictly between
// (mant - minus) * 2^exp and (mant + plus) * 2^exp rounds to it, and the
// bounds themselves too when `inclusive` is set (the significand is even, so
// round-to-even keeps the halfway points).
struct Decoded {
  u64 mant;
  u64 minus;
  u64 plus;
  i16 exp;
  bool inclusive;

  friend constexpr bool operator==(const Decoded &, const Decoded &) = default;
};

enum class FullDecodedKind : u8 { Nan, Infinite, Zero, Finite };

// `finite` is meaningful only for the kind Finite.
struct FullDecoded {
  FullDecodedKind kind;
  Decoded finite;
};

// The bit layout of one binary format.
struct FloatFormat {
  u32 fraction_bits;
  u32 exponent_bits;
  i32 bias;
};
inline constexpr FloatFormat F16_FORMAT = {10, 5, 15};
inline constexpr FloatFormat F32_FORMAT = {23, 8, 127};
inline constexpr FloatFormat F64_FORMAT = {52, 11, 1023};

// The sign bit and the decoded value of the bit pattern `bits` (in the low
// bits) of format `fmt`.
struct SignedDecoded {
  bool negative;
  FullDecoded decoded;
};

[[nodiscard]] constexpr SignedDecoded decode_bits(u64 bits, FloatFormat fmt) {
  u64 fraction = bits & ((u64{1} << fmt.fraction_bits) - 1);
  u64 biased =
      (bits >> fmt.fraction_bits) & ((u64{1} << fmt.exponent_bits) - 1);
  bool negative = ((bits >> (fmt.fraction_bits + fmt.exponent_bits)) & 1) != 0;
  u64 all_ones = (u64{1} << fmt.exponent_bits) - 1;
  SignedDecoded out{negative, FullDecoded{FullDecodedKind::Zero, {}}};
  if (biased == all_ones) {
    out.decoded.kind =
        fraction == 0 ? FullDecodedKind::Infinite : FullDecodedKind::Nan;
    return out;
  }
  if (biased == 0 && fraction == 0)
    return out;
  i32 min_exp = -fmt.bias - static_cast<i32>(fmt.fraction_bits);
  out.decoded.kind = FullDecodedKind::Finite;
  if (biased == 0) {
    // Subnormal: neighbours are equally far on both sides.
    out.decoded.finite = Decoded{fraction << 1, 1, 1, static_cast<i16>(min_exp),
                                 (fraction & 1) == 0};
    return out;
  }
  u64 m = fraction | (u64{1} << fmt.fraction_bits);
  i32 x = static_cast<i32>(biased) + min_exp;
  bool even = (m & 1) == 0;
  if (fraction == 0) {
    // The smallest significand of its binade: the neighbour below is half
    // as far away as the one above.
    out.decoded.finite = Decoded{m << 2, 1, 2, static_cast<i16>(x - 2), even};
  } else {
    out.decoded.finite = Decoded{m << 1, 1, 1, static_cast<i16>(x - 1), even};
  }
  return out;
}

template <class T> struct FormatOf;
template <> struct FormatOf<f16> {
  static constexpr FloatFormat VALUE = F16_FORMAT;
  using Bits = u16;
};
template <> struct FormatOf<f32> {
  static constexpr FloatFormat VALUE = F32_FORMAT;
  using Bits = u32;
};
template <> struct FormatOf<f64> {
  static constexpr FloatFormat VALUE = F64_FORMAT;
  using Bits = u64;
};

template <class T> [[nodiscard]] constexpr SignedDecoded decode(T v) {
  using Bits = typename FormatOf<T>::Bits;
  return decode_bits(cxx::bit_cast<Bits>(v), FormatOf<T>::VALUE);
}
template <> [[nodiscard]] constexpr SignedDecoded decode(f16 v) {
  return decode_bits(v.to_bits(), F16_FORMAT);
}

} // namespace velk::core::num::flt2dec
