// Integer parsing: one algorithm over every width, with a fast path for
// texts too short to overflow.
#include "core/src/num/from_ascii_radix.h"

#include "core/src/macros/panic.h"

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

template <class T>
Result<T, ParseIntError> parse(Slice<const u8> src, u32 radix) {
  // Not cxx::is_signed_v: in strict C++ mode it is false for i128.
  constexpr bool SIGNED = SignedInteger<T>;
  if (radix < 2 || radix > 36)
    from_ascii_radix_panic(radix);
  if (src.is_empty())
    return Err(ParseIntError(IntErrorKind::Empty));

  usize i = 0;
  usize n = src.len();
  bool negative = false;
  if (n == 1 && (src[0] == '+' || src[0] == '-'))
    return Err(ParseIntError(IntErrorKind::InvalidDigit));
  if (src[0] == '+') {
    i = 1;
  } else if (SIGNED && src[0] == '-') {
    negative = true;
    i = 1;
  }

  // Up to this many digits of a radix up to 16 cannot overflow T: each
  // digit adds at most 4 bits, and a signed type keeps one bit for the
  // sign.
  constexpr usize SAFE_DIGITS = 2 * sizeof(T) - (SIGNED ? 1 : 0);
  if (radix <= 16 && n - i <= SAFE_DIGITS) {
    T value = 0;
    for (; i < n; ++i) {
      u32 d = digit_value(src[i], radix);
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
  T value = 0;
  for (; i < n; ++i) {
    T mul;
    bool mul_overflow =
        __builtin_mul_overflow(value, static_cast<T>(radix), &mul);
    u32 d = digit_value(src[i], radix);
    if (d >= radix)
      return Err(ParseIntError(IntErrorKind::InvalidDigit));
    IntErrorKind overflow =
        negative ? IntErrorKind::NegOverflow : IntErrorKind::PosOverflow;
    if (mul_overflow)
      return Err(ParseIntError(overflow));
    bool add_overflow =
        negative ? __builtin_sub_overflow(mul, static_cast<T>(d), &value)
                 : __builtin_add_overflow(mul, static_cast<T>(d), &value);
    if (add_overflow)
      return Err(ParseIntError(overflow));
  }
  return Ok(value);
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
