// Decoding UTF-16 into characters, with the error for an unpaired
// surrogate.
//
//   char_::DecodeUtf16<char_::NativeUnits> d(char_::NativeUnits{units});
//   while (auto r = d.next()) { if (r->is_err()) ... }
#pragma once

#include "core/src/char/char.h"
#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"

namespace velk::core::char_ {

// A surrogate unit that is not half of a pair.
struct DecodeUtf16Error {
  u16 code;
  [[nodiscard]] constexpr u16 unpaired_surrogate() const { return code; }
  friend constexpr bool operator==(DecodeUtf16Error,
                                   DecodeUtf16Error) = default;
};

// Sources of 16-bit units: from native units, or from bytes in little- or
// big-endian order (a trailing odd byte is left over, see `odd_byte`).
struct NativeUnits {
  Slice<const u16> units;
  usize pos = 0;
  constexpr Option<u16> next() {
    if (pos == units.len())
      return None;
    return Some(units.get_unchecked(pos++));
  }
};
template <bool BigEndian> struct ByteUnits {
  Slice<const u8> bytes;
  usize pos = 0;
  constexpr Option<u16> next() {
    if (bytes.len() - pos < 2)
      return None;
    u16 a = bytes.get_unchecked(pos), b = bytes.get_unchecked(pos + 1);
    pos += 2;
    return Some(static_cast<u16>(BigEndian ? (a << 8) | b : (b << 8) | a));
  }
  [[nodiscard]] constexpr bool odd_byte() const { return bytes.len() % 2 != 0; }
};
using LeUnits = ByteUnits<false>;
using BeUnits = ByteUnits<true>;

[[nodiscard]] constexpr bool is_high_surrogate(u16 u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
[[nodiscard]] constexpr bool is_low_surrogate(u16 u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// The characters of a sequence of units: a unit outside the surrogates is a
// character, a high surrogate followed by a low one is a character, and any
// other surrogate is an error (a unit after an unpaired high surrogate is
// decoded afresh).
template <class Units> class DecodeUtf16 {
public:
  explicit constexpr DecodeUtf16(Units u) : units(u) {}

  constexpr Option<Result<Char, DecodeUtf16Error>> next() {
    u16 u = held;
    if (holding) {
      holding = false;
    } else {
      Option<u16> n = units.next();
      if (n.is_none())
        return None;
      u = *n;
    }
    if (u < 0xD800 || u > 0xDFFF)
      return Some(Result<Char, DecodeUtf16Error>(Ok(from_u32_unchecked(u))));
    if (is_low_surrogate(u))
      return Some(Result<Char, DecodeUtf16Error>(Err(DecodeUtf16Error{u})));
    Option<u16> n = units.next();
    if (n.is_none() || !is_low_surrogate(*n)) {
      holding = n.is_some();
      held = n.is_some() ? *n : 0;
      return Some(Result<Char, DecodeUtf16Error>(Err(DecodeUtf16Error{u})));
    }
    u32 c = 0x10000 + ((u32{u} - 0xD800) << 10) + (u32{*n} - 0xDC00);
    return Some(Result<Char, DecodeUtf16Error>(Ok(from_u32_unchecked(c))));
  }

  [[nodiscard]] constexpr const Units &source() const { return units; }

private:
  Units units;
  // The unit read after an unpaired high surrogate, decoded by the next
  // call. A plain unit and flag rather than an Option: the optimiser cannot
  // always see that an Option's payload is only read once it is set.
  u16 held = 0;
  bool holding = false;
};

} // namespace velk::core::char_

namespace velk::core::fmt {

// "unpaired surrogate found: {:x}".
template <> struct Display<char_::DecodeUtf16Error> {
  VELK_EXPORT static Result fmt(const char_::DecodeUtf16Error &e, Formatter &f);
};

} // namespace velk::core::fmt
