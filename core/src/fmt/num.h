// Formatting of the integer types: decimal, binary, octal, hexadecimal and
// the two exponent forms, plus `format_into`, which renders decimal text
// without a `Formatter`.
//
// Every standard integer type takes part: the signed and unsigned 8-, 16-,
// 32-, 64- and 128-bit types, `isize`/`usize`, and `long long` beside `long`.
// `signed char` and `unsigned char` (`i8`, `u8`) are integers. `char` is not:
// it is a text unit whose signedness differs between x86_64 and aarch64, so
// `{}` of a `char` would print differently on the two; neither are `bool`,
// `wchar_t`, `char8_t`, `char16_t` and `char32_t` (a character is a `Char`,
// whose `Display` the formatting engine provides; a `char32_t` may hold a
// value that is no character, so it is not formatted at all).
//
//   {}    Display    "-42"
//   {:x}  LowerHex   "ffffffd6" for -42 as a 32-bit value (the bit pattern)
//   {:#b} Binary     "0b101010" for 42
//   {:e}  LowerExp   "1.2e3" for 1200; {:.2e} of 1255 is "1.26e3"
//   {:?}  Debug      Display, or hexadecimal with the debug-hex flags
//
//   core::fmt::num::NumBuffer buf;
//   Str s = core::fmt::num::format_into(-5, buf);  // "-5", at the buffer end
//
// Integer formatting fails only when the sink fails.
#pragma once

#include "core/src/cxx/type_traits.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/str/str.h"

namespace velk::core::fmt::num {

// The integer types formatted here (see the file comment for the others).
template <class T>
concept Integer = cxx::is_same_v<T, signed char> || cxx::is_same_v<T, short> ||
    cxx::is_same_v<T, int> || cxx::is_same_v<T, long> ||
    cxx::is_same_v<T, long long> || cxx::is_same_v<T, i128> ||
    cxx::is_same_v<T, unsigned char> || cxx::is_same_v<T, unsigned short> ||
    cxx::is_same_v<T, unsigned> || cxx::is_same_v<T, unsigned long> ||
    cxx::is_same_v<T, unsigned long long> || cxx::is_same_v<T, u128>;

template <class T>
concept SignedInteger = Integer<T> &&
    (cxx::is_same_v<T, signed char> || cxx::is_same_v<T, short> ||
     cxx::is_same_v<T, int> || cxx::is_same_v<T, long> ||
     cxx::is_same_v<T, long long> || cxx::is_same_v<T, i128>);

template <class T>
concept UnsignedInteger = Integer<T> && !SignedInteger<T>;

// The caller's buffer for `format_into`: room for the longest decimal
// rendering of any integer type with its sign.
struct NumBuffer {
  static constexpr usize LEN = 40;
  u8 bytes[LEN];
};

// Writes the decimal text of `value` ('-' first when negative) right-aligned
// into `buf` and returns the view from its first byte to the end of `buf`.
[[nodiscard]] VELK_EXPORT Str format_into(u64 value, NumBuffer &buf);
[[nodiscard]] VELK_EXPORT Str format_into(i64 value, NumBuffer &buf);
[[nodiscard]] VELK_EXPORT Str format_into(u128 value, NumBuffer &buf);
[[nodiscard]] VELK_EXPORT Str format_into(i128 value, NumBuffer &buf);

// The narrower types and `long long` share the 64-bit renderers.
template <Integer T>
requires(sizeof(T) <= 8 && !cxx::is_same_v<T, u64> && !cxx::is_same_v<T, i64>)
    [[nodiscard]] Str format_into(T value, NumBuffer &buf) {
  if constexpr (SignedInteger<T>)
    return format_into(static_cast<i64>(value), buf);
  else
    return format_into(static_cast<u64>(value), buf);
}

// Writes the decimal digits of `value` into the end of the `length` bytes at
// `buffer` and returns the view of the digits. Panics with "decimal digits do
// not fit in the buffer" when `length` is smaller than the number of digits.
[[nodiscard]] VELK_EXPORT Str
_fmt(u32 value, u8 *buffer, usize length,
     const panic::Location &location = panic::Location::caller());
[[nodiscard]] VELK_EXPORT Str
_fmt(u64 value, u8 *buffer, usize length,
     const panic::Location &location = panic::Location::caller());
[[nodiscard]] VELK_EXPORT Str
_fmt(u128 value, u8 *buffer, usize length,
     const panic::Location &location = panic::Location::caller());

template <UnsignedInteger U>
requires(sizeof(U) < 4 || cxx::is_same_v<U, unsigned long long>)
    [[nodiscard]] Str
    _fmt(U value, u8 *buffer, usize length,
         const panic::Location &location = panic::Location::caller()) {
  if constexpr (sizeof(U) < 4)
    return _fmt(static_cast<u32>(value), buffer, length, location);
  else
    return _fmt(static_cast<u64>(value), buffer, length, location);
}

// The exponent form of a 128-bit magnitude, as imp::exp_u64.
VELK_EXPORT Result exp_u128(u128 magnitude, bool is_nonnegative, bool upper,
                            Formatter &f);

// Which digits the radix renderer produces.
enum class Radix : u8 { Binary, Octal, LowerHex, UpperHex };

// Renders the unsigned bit pattern `bits` in `radix` (no leading zeros, at
// least one digit) and pads it through `Formatter::pad_integral` as a
// non-negative number with the radix prefix ("0b", "0o", "0x").
VELK_EXPORT Result fmt_radix(u32 bits, Radix radix, Formatter &f);
VELK_EXPORT Result fmt_radix(u64 bits, Radix radix, Formatter &f);
VELK_EXPORT Result fmt_radix(u128 bits, Radix radix, Formatter &f);

namespace imp {

// Renders the decimal digits of `magnitude` and pads them through
// `Formatter::pad_integral`.
VELK_EXPORT Result fmt_u32(u32 magnitude, bool is_nonnegative, Formatter &f);
VELK_EXPORT Result fmt_u64(u64 magnitude, bool is_nonnegative, Formatter &f);
VELK_EXPORT Result fmt_u128(u128 magnitude, bool is_nonnegative, Formatter &f);

// The exponent form of `magnitude`: first digit, '.' and fraction when there
// is one, then 'e' ('E' when `upper`) and the decimal exponent. With a
// precision the fraction has exactly that many digits, rounded half to even;
// without, trailing zeros are dropped. Serves every type up to 64 bits.
VELK_EXPORT Result exp_u64(u64 magnitude, bool is_nonnegative, bool upper,
                           Formatter &f);

} // namespace imp

namespace detail {
template <usize N> struct UnsignedOfSize;
template <> struct UnsignedOfSize<1> { using Type = u8; };
template <> struct UnsignedOfSize<2> { using Type = u16; };
template <> struct UnsignedOfSize<4> { using Type = u32; };
template <> struct UnsignedOfSize<8> { using Type = u64; };
template <> struct UnsignedOfSize<16> { using Type = u128; };
// The unsigned type of T's width: its bit pattern.
template <class T> using Bits = typename UnsignedOfSize<sizeof(T)>::Type;
// The unsigned type the renderers take for T.
template <class T>
using Wide = cxx::conditional_t<(sizeof(T) <= 4), u32,
                                cxx::conditional_t<sizeof(T) == 8, u64, u128>>;

// |value| as an unsigned number of the same width; the most negative value
// maps to its true magnitude.
template <Integer T> [[nodiscard]] constexpr Wide<T> magnitude(T value) {
  Bits<T> bits = static_cast<Bits<T>>(value);
  if constexpr (SignedInteger<T>) {
    if (value < 0)
      bits = static_cast<Bits<T>>(Bits<T>{0} - bits);
  }
  return static_cast<Wide<T>>(bits);
}

template <Integer T> [[nodiscard]] constexpr bool is_nonnegative(T value) {
  if constexpr (SignedInteger<T>)
    return value >= 0;
  else
    return true;
}

template <Integer T> Result fmt_radix_of(T value, Radix radix, Formatter &f) {
  return fmt_radix(static_cast<Wide<T>>(static_cast<Bits<T>>(value)), radix, f);
}

template <Integer T> Result exp_of(T value, bool upper, Formatter &f) {
  if constexpr (sizeof(T) == 16)
    return exp_u128(magnitude(value), is_nonnegative(value), upper, f);
  else
    return imp::exp_u64(magnitude(value), is_nonnegative(value), upper, f);
}
} // namespace detail

} // namespace velk::core::fmt::num

namespace velk::core::fmt {

template <class T>
requires num::Integer<T>
struct Display<T> {
  static Result fmt(const T &value, Formatter &f) {
    num::detail::Wide<T> m = num::detail::magnitude(value);
    bool nonneg = num::detail::is_nonnegative(value);
    if constexpr (sizeof(T) <= 4)
      return num::imp::fmt_u32(m, nonneg, f);
    else if constexpr (sizeof(T) == 8)
      return num::imp::fmt_u64(m, nonneg, f);
    else
      return num::imp::fmt_u128(m, nonneg, f);
  }
};

template <class T>
requires num::Integer<T>
struct LowerHex<T> {
  static Result fmt(const T &value, Formatter &f) {
    return num::detail::fmt_radix_of(value, num::Radix::LowerHex, f);
  }
};

template <class T>
requires num::Integer<T>
struct UpperHex<T> {
  static Result fmt(const T &value, Formatter &f) {
    return num::detail::fmt_radix_of(value, num::Radix::UpperHex, f);
  }
};

template <class T>
requires num::Integer<T>
struct Octal<T> {
  static Result fmt(const T &value, Formatter &f) {
    return num::detail::fmt_radix_of(value, num::Radix::Octal, f);
  }
};

template <class T>
requires num::Integer<T>
struct Binary<T> {
  static Result fmt(const T &value, Formatter &f) {
    return num::detail::fmt_radix_of(value, num::Radix::Binary, f);
  }
};

template <class T>
requires num::Integer<T>
struct LowerExp<T> {
  static Result fmt(const T &value, Formatter &f) {
    return num::detail::exp_of(value, false, f);
  }
};

template <class T>
requires num::Integer<T>
struct UpperExp<T> {
  static Result fmt(const T &value, Formatter &f) {
    return num::detail::exp_of(value, true, f);
  }
};

// Lower-case hexadecimal when the debug-lower-hex flag is set (it wins over
// the upper-case one), upper-case with the debug-upper-hex flag, else decimal.
template <class T>
requires num::Integer<T>
struct Debug<T> {
  static Result fmt(const T &value, Formatter &f) {
    if (f.debug_lower_hex())
      return LowerHex<T>::fmt(value, f);
    if (f.debug_upper_hex())
      return UpperHex<T>::fmt(value, f);
    return Display<T>::fmt(value, f);
  }
};

} // namespace velk::core::fmt
