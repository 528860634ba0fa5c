// A slow, obvious renderer of integers with formatting options, written
// independently of the library's integer formatting (simple loops over
// 128-bit arithmetic, no tables), used as the oracle of its tests and its
// fuzz target.
#pragma once

#include <cstdint>
#include <string>

namespace velk_test::int_reference {

using U128 = unsigned __int128;

enum class Form {
  Display,
  Debug,
  LowerHex,
  UpperHex,
  Octal,
  Binary,
  LowerExp,
  UpperExp
};

// An integer as its bit pattern in the low `bits` bits (8 to 128) and its
// signedness.
struct Value {
  U128 pattern;
  int bits;
  bool is_signed;
};

// The option words of a placeholder, with the bit layout of the flags word.
struct Options {
  uint32_t flags = 0xE0000020;
  uint16_t width = 0;
  uint16_t precision = 0;
};

inline U128 low_bits(U128 v, int bits) {
  return bits >= 128 ? v : v & ((static_cast<U128>(1) << bits) - 1);
}

inline bool is_negative(Value v) {
  return v.is_signed && ((v.pattern >> (v.bits - 1)) & 1) != 0;
}

inline U128 magnitude(Value v) {
  U128 p = low_bits(v.pattern, v.bits);
  return is_negative(v) ? low_bits(~p + 1, v.bits) : p;
}

inline std::string in_base(U128 n, unsigned base, bool upper) {
  const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  do {
    out.insert(out.begin(), digits[static_cast<unsigned>(n % base)]);
    n /= base;
  } while (n != 0);
  return out;
}

inline U128 pow10(int k) {
  U128 p = 1;
  for (int i = 0; i < k; ++i)
    p *= 10;
  return p;
}

inline void append_utf8(std::string &out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The exponent text of n, by division and remainder: round half to even at
// the precision, or drop trailing zeros without one.
inline std::string exponent_text(U128 n, bool upper, bool has_precision,
                                 int precision) {
  std::string digits = in_base(n, 10, false);
  int d = static_cast<int>(digits.size()) - 1;
  int e = d;
  std::string fraction;
  int zeros = 0;
  if (has_precision && d <= precision) {
    fraction = digits.substr(1);
    zeros = precision - d;
  } else if (has_precision) {
    U128 m = pow10(d - precision);
    U128 q = n / m, r = n % m;
    bool up = r > m / 2 || (r == m / 2 && (q & 1) != 0);
    if (up) {
      ++q;
      if (q >= pow10(precision + 1)) {
        q /= 10;
        ++e;
      }
    }
    digits = in_base(q, 10, false);
    fraction = digits.substr(1);
  } else {
    fraction = digits.substr(1);
    while (!fraction.empty() && fraction.back() == '0')
      fraction.pop_back();
  }
  std::string out(1, digits[0]);
  if (!fraction.empty() || zeros > 0)
    out += '.';
  out += fraction;
  out.append(static_cast<size_t>(zeros), '0');
  out += upper ? 'E' : 'e';
  out += std::to_string(e);
  return out;
}

// Sign, prefix (alternate form only), then width with fill and alignment
// (right when unspecified), or zeros after sign and prefix.
inline std::string pad_number(bool negative, const std::string &prefix,
                              const std::string &body, Options o) {
  std::string sign = negative ? "-" : (o.flags & (1u << 21)) ? "+" : "";
  std::string head = sign + ((o.flags & (1u << 23)) ? prefix : "");
  size_t len = head.size() + body.size();
  if (o.width <= len)
    return head + body;
  size_t pad = o.width - len;
  if (o.flags & (1u << 24))
    return head + std::string(pad, '0') + body;
  unsigned align = (o.flags >> 29) & 3;
  size_t before = align == 0 ? 0 : align == 2 ? pad / 2 : pad;
  std::string fill;
  append_utf8(fill, o.flags & 0x1FFFFF);
  std::string out;
  for (size_t i = 0; i < before; ++i)
    out += fill;
  out += head + body;
  for (size_t i = before; i < pad; ++i)
    out += fill;
  return out;
}

inline std::string render(Value v, Form form, Options o) {
  if (form == Form::Debug)
    form = (o.flags & (1u << 25))   ? Form::LowerHex
           : (o.flags & (1u << 26)) ? Form::UpperHex
                                    : Form::Display;
  U128 pattern = low_bits(v.pattern, v.bits);
  switch (form) {
  case Form::LowerHex:
    return pad_number(false, "0x", in_base(pattern, 16, false), o);
  case Form::UpperHex:
    return pad_number(false, "0x", in_base(pattern, 16, true), o);
  case Form::Octal:
    return pad_number(false, "0o", in_base(pattern, 8, false), o);
  case Form::Binary:
    return pad_number(false, "0b", in_base(pattern, 2, false), o);
  case Form::LowerExp:
  case Form::UpperExp:
    return pad_number(is_negative(v), "",
                      exponent_text(magnitude(v), form == Form::UpperExp,
                                    (o.flags & (1u << 28)) != 0, o.precision),
                      o);
  default:
    return pad_number(is_negative(v), "", in_base(magnitude(v), 10, false), o);
  }
}

} // namespace velk_test::int_reference
