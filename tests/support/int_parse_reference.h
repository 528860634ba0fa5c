// A slow, obvious model of integer parsing written from its rules (sign,
// digit values, the no-overflow fast path and the order of the checks),
// independent of the library's code: the oracle of the integer parsing
// tests and fuzz target. Free of GoogleTest.
#pragma once

#include <cstdint>
#include <string>

namespace velk_test::int_parse_reference {

using U128 = unsigned __int128;

enum class Kind { Ok, Empty, InvalidDigit, PosOverflow, NegOverflow };

struct Outcome {
  Kind kind = Kind::Ok;
  // The value's two's-complement pattern in the low `bits` bits.
  U128 pattern = 0;
  bool operator==(const Outcome &) const = default;
};

// The digit value of c, or -1: '0'-'9', then 'a'-'z' and 'A'-'Z' from 10,
// and only values below the radix.
inline int digit(unsigned char c, unsigned radix) {
  int d = -1;
  if (c >= '0' && c <= '9')
    d = c - '0';
  else if (radix > 10 && c >= 'a' && c <= 'z')
    d = c - 'a' + 10;
  else if (radix > 10 && c >= 'A' && c <= 'Z')
    d = c - 'A' + 10;
  return d >= 0 && static_cast<unsigned>(d) < radix ? d : -1;
}

// Parses `s` as an integer of `bits` bits (8 to 128), signed or not, in
// `radix` (2 to 36).
inline Outcome parse(const std::string &s, unsigned radix, int bits,
                     bool is_signed) {
  if (s.empty())
    return {Kind::Empty};
  if (s.size() == 1 && (s[0] == '+' || s[0] == '-'))
    return {Kind::InvalidDigit};
  size_t i = 0;
  bool negative = false;
  if (s[0] == '+') {
    i = 1;
  } else if (is_signed && s[0] == '-') {
    negative = true;
    i = 1;
  }
  // Largest magnitude: 2^(bits-1) - 1 or 2^(bits-1) for signed, 2^bits - 1
  // for unsigned.
  U128 limit;
  if (is_signed)
    limit = (U128{1} << (bits - 1)) - (negative ? 0 : 1);
  else
    limit = bits == 128 ? ~U128{0} : (U128{1} << bits) - 1;
  Kind overflow = negative ? Kind::NegOverflow : Kind::PosOverflow;

  size_t count = s.size() - i;
  size_t safe = 2 * static_cast<size_t>(bits / 8) - (is_signed ? 1 : 0);
  bool fast = radix <= 16 && count <= safe;
  U128 magnitude = 0;
  for (; i < s.size(); ++i) {
    // The product first, then the digit, then the overflow verdict (on
    // the fast path none can happen).
    U128 product = magnitude * radix;
    bool product_overflow =
        !fast &&
        (magnitude != 0 && (product / radix != magnitude || product > limit));
    int d = digit(static_cast<unsigned char>(s[i]), radix);
    if (d < 0)
      return {Kind::InvalidDigit};
    if (product_overflow)
      return {overflow};
    if (!fast && product > limit - static_cast<U128>(d))
      return {overflow};
    magnitude = product + static_cast<U128>(d);
  }
  U128 pattern = negative ? U128{0} - magnitude : magnitude;
  if (bits < 128)
    pattern &= (U128{1} << bits) - 1;
  return {Kind::Ok, pattern};
}

} // namespace velk_test::int_parse_reference
