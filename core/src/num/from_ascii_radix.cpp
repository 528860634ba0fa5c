// Integer parsing: one algorithm over every width, with a fast path for
// texts too short to overflow.
#include "core/src/num/from_ascii_radix.h"

#include "core/src/macros/attributes.h"
#include "core/src/macros/panic.h"
#include "core/src/num/dec2flt/common.h"

namespace velk::core::num {

void from_ascii_radix_panic(u32 radix) {
  VELK_PANIC("from_ascii_radix: radix must lie in the range `[2, 36]` - "
             "found {}",
             radix);
}

namespace {

// The value of digit byte c in `radix`, or a value >= radix when c is none.
// Letters of either case count from 10; clearing bit 0x20 folds 'a'-'z' onto
// 'A'-'Z', and bytes below 'A' stay invalid (no wrap-around onto digits:
// '@' and '`' are not 9).
constexpr u32 digit_value(u8 c, u32 radix) {
  u32 d = static_cast<u32>(c) - '0';
  if (radix <= 10 || d < 10)
    return d;
  u32 folded = static_cast<u32>(c) & ~u32{0x20};
  if (folded < 'A')
    return radix;
  return folded - 'A' + 10;
}

// The largest value of T.
template <class T> constexpr T max_of() {
  if constexpr (SignedInteger<T>) {
    // All bits set is -1 for a signed type: the maximum has every bit but
    // the sign bit.
    T v = 0;
    for (usize b = 0; b + 1 < 8 * sizeof(T); ++b)
      v = static_cast<T>(v | (T{1} << b));
    return v;
  } else {
    return static_cast<T>(~T{0});
  }
}

// How many decimal digits T holds whatever they are: the largest m with
// 10^m - 1 <= max. A signed type reaches one further below zero, so the
// same count bounds its negative values.
template <class T> constexpr usize safe_decimal_digits() {
  T limit = max_of<T>() / 10;
  T p = 1;
  usize m = 0;
  while (p <= limit) {
    p = static_cast<T>(p * 10);
    ++m;
  }
  return m;
}

// The error of a text that overflows in the direction of its sign.
constexpr IntErrorKind overflow_kind(bool negative) {
  return negative ? IntErrorKind::NegOverflow : IntErrorKind::PosOverflow;
}

// Digits from p[from] on, each checked for overflow of value * radix and of
// the addition (subtraction for a negative text), the invalid digit taking
// precedence over an overflow at the same position.
template <class T>
Result<T, ParseIntError> parse_checked(const u8 *p, usize from, usize n,
                                       u32 radix, bool negative, T value) {
  for (usize i = from; i < n; ++i) {
    T mul;
    bool mul_overflow =
        __builtin_mul_overflow(value, static_cast<T>(radix), &mul);
    u32 d = digit_value(p[i], radix);
    if (d >= radix)
      return Err(ParseIntError(IntErrorKind::InvalidDigit));
    if (mul_overflow)
      return Err(ParseIntError(overflow_kind(negative)));
    bool add_overflow =
        negative ? __builtin_sub_overflow(mul, static_cast<T>(d), &value)
                 : __builtin_add_overflow(mul, static_cast<T>(d), &value);
    if (add_overflow)
      return Err(ParseIntError(overflow_kind(negative)));
  }
  return Ok(value);
}

// Radix 10. The first safe_decimal_digits digits cannot overflow, so they
// accumulate without checks, eight at a time where the bytes are all
// digits; only the digits beyond them take the checked loop. The result
// and the error are those of the digit-by-digit rules: before the first
// digit that could overflow, the only possible error is an invalid digit.
template <class T>
Result<T, ParseIntError> parse_decimal(const u8 *p, usize n, bool negative) {
  constexpr usize SAFE = safe_decimal_digits<T>();
  usize safe = n < SAFE ? n : SAFE;
  T value = 0;
  usize i = 0;
  if constexpr (sizeof(T) >= 4) {
    for (; safe - i >= 8; i += 8) {
      u64 word = dec2flt::read_u64_le(p + i);
      if (!dec2flt::is_8digits(word))
        break;
      T eight = static_cast<T>(dec2flt::parse_8digits(word));
      value = static_cast<T>(value * static_cast<T>(100'000'000));
      value = negative ? static_cast<T>(value - eight)
                       : static_cast<T>(value + eight);
    }
  }
  for (; i < safe; ++i) {
    u32 d = static_cast<u32>(p[i]) - '0';
    if (d >= 10)
      return Err(ParseIntError(IntErrorKind::InvalidDigit));
    value = static_cast<T>(value * static_cast<T>(10));
    value = negative ? static_cast<T>(value - static_cast<T>(d))
                     : static_cast<T>(value + static_cast<T>(d));
  }
  if (VELK_LIKELY(i == n))
    return Ok(value);
  return parse_checked<T>(p, i, n, 10, negative, value);
}

template <class T>
Result<T, ParseIntError> parse(Slice<const u8> src, u32 radix) {
  // Not cxx::is_signed_v: in strict C++ mode it is false for i128.
  constexpr bool SIGNED = SignedInteger<T>;
  if (radix < 2 || radix > 36)
    from_ascii_radix_panic(radix);
  if (src.is_empty())
    return Err(ParseIntError(IntErrorKind::Empty));

  const u8 *p = src.as_ptr();
  usize n = src.len();
  bool negative = false;
  if (n == 1 && (p[0] == '+' || p[0] == '-'))
    return Err(ParseIntError(IntErrorKind::InvalidDigit));
  if (p[0] == '+') {
    ++p;
    --n;
  } else if (SIGNED && p[0] == '-') {
    negative = true;
    ++p;
    --n;
  }

  if (radix == 10)
    return parse_decimal<T>(p, n, negative);

  // Up to this many digits of a radix up to 16 cannot overflow T: each
  // digit adds at most 4 bits, and a signed type keeps one bit for the
  // sign.
  constexpr usize SAFE_DIGITS = 2 * sizeof(T) - (SIGNED ? 1 : 0);
  if (radix <= 16 && n <= SAFE_DIGITS) {
    T value = 0;
    for (usize i = 0; i < n; ++i) {
      u32 d = digit_value(p[i], radix);
      if (d >= radix)
        return Err(ParseIntError(IntErrorKind::InvalidDigit));
      value = static_cast<T>(value * static_cast<T>(radix));
      value = negative ? static_cast<T>(value - static_cast<T>(d))
                       : static_cast<T>(value + static_cast<T>(d));
    }
    return Ok(value);
  }

  // The value is accumulated as it will end: positive towards the maximum,
  // negative towards the minimum, so that the most negative value parses.
  return parse_checked<T>(p, 0, n, radix, negative, T{0});
}

} // namespace

namespace detail {

#define VELK_FROM_ASCII_RADIX(T)                                               \
  Result<T, ParseIntError> from_ascii_radix_##T(Slice<const u8> s,             \
                                                u32 radix) {                   \
    return parse<T>(s, radix);                                                 \
  }

VELK_FROM_ASCII_RADIX(u8)
VELK_FROM_ASCII_RADIX(u16)
VELK_FROM_ASCII_RADIX(u32)
VELK_FROM_ASCII_RADIX(u64)
VELK_FROM_ASCII_RADIX(u128)
VELK_FROM_ASCII_RADIX(i8)
VELK_FROM_ASCII_RADIX(i16)
VELK_FROM_ASCII_RADIX(i32)
VELK_FROM_ASCII_RADIX(i64)
VELK_FROM_ASCII_RADIX(i128)

#undef VELK_FROM_ASCII_RADIX

} // namespace detail

} // namespace velk::core::num
