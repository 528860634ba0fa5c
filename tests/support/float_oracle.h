// Renderings of floating-point values by the host's C and C++ libraries,
// rewritten into this library's spelling, as the oracle of the float
// formatting tests and fuzz targets: std::to_chars for shortest digits,
// glibc's snprintf (exact, ties to even) for a precision. Free of
// GoogleTest.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace velk_test::float_oracle {

// "1.5e-07" or "1.5e+07" (C spelling) as "1.5e-7" or "1.5e7".
inline std::string c_exp_to_ours(const std::string &c, bool upper = false) {
  size_t e = c.find_first_of("eE");
  if (e == std::string::npos)
    return c;
  std::string out = c.substr(0, e);
  out += upper ? 'E' : 'e';
  size_t i = e + 1;
  bool negative = c[i] == '-';
  if (c[i] == '+' || c[i] == '-')
    ++i;
  while (i + 1 < c.size() && c[i] == '0')
    ++i;
  if (negative)
    out += '-';
  out += c.substr(i);
  return out;
}

// The shortest round-trip digits of v in exponent notation, "1.5e-7".
template <class T> std::string shortest_exp(T v) {
  char buf[64];
  std::to_chars_result r =
      std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::scientific);
  return c_exp_to_ours(std::string(buf, r.ptr));
}

// snprintf("%.*f", precision, v), precision at most MAX_PRECISION.
// Room for every digit of a double before the point, the point and up to
// MAX_PRECISION digits after it.
constexpr int MAX_PRECISION = 1200;
struct CBuffer {
  char text[MAX_PRECISION + 400];
};

inline std::string fixed(double v, int precision) {
  CBuffer b;
  std::snprintf(b.text, sizeof(b.text), "%.*f", precision, v);
  return b.text;
}

// snprintf("%.*e", precision, v) in our spelling.
inline std::string exp(double v, int precision, bool upper = false) {
  CBuffer b;
  std::snprintf(b.text, sizeof(b.text), "%.*e", precision, v);
  return c_exp_to_ours(b.text, upper);
}

// The significant digits of an exponent rendering ("-1.25e-3" -> "125")
// and its exponent (-3).
struct Sig {
  std::string digits;
  int exp = 0;
  bool negative = false;
};
inline Sig significant(const std::string &s) {
  Sig out;
  size_t i = 0;
  if (s[i] == '-') {
    out.negative = true;
    ++i;
  }
  for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i)
    if (s[i] != '.')
      out.digits += s[i];
  if (i < s.size())
    out.exp = std::atoi(s.c_str() + i + 1);
  return out;
}

// The digits of an exponent rendering placed in fixed notation, with
// zeros up to the point: "1.5e-3" as "0.0015", "2.5e3" as "2500". (The
// fixed form of std::to_chars prints every digit of a large integer value
// instead.)
inline std::string to_fixed(const std::string &exp_text) {
  Sig s = significant(exp_text);
  std::string out = s.negative ? "-" : "";
  if (s.digits == "0")
    return out + "0";
  int point = s.exp + 1; // digits before the point
  if (point <= 0)
    return out + "0." + std::string(static_cast<size_t>(-point), '0') +
           s.digits;
  if (static_cast<size_t>(point) >= s.digits.size())
    return out + s.digits +
           std::string(static_cast<size_t>(point) - s.digits.size(), '0');
  return out + s.digits.substr(0, static_cast<size_t>(point)) + "." +
         s.digits.substr(static_cast<size_t>(point));
}

// The exact decimal expansion of v (every binary value has one) as
// significant digits without trailing zeros, and its exponent.
inline Sig exact(double v) {
  char buf[1200];
  std::snprintf(buf, sizeof(buf), "%.800e", v);
  Sig s = significant(buf);
  while (s.digits.size() > 1 && s.digits.back() == '0')
    s.digits.pop_back();
  return s;
}

// Whether `ours` and `reference`, two shortest renderings of v in exponent
// notation with the same number of digits, are the two candidates of an
// exact tie (v lies exactly halfway between them) with `ours` the one of
// larger magnitude: there the reference breaks the tie to even, this
// library's rule takes the upper candidate.
inline bool upper_of_tie(double v, const std::string &ours,
                         const std::string &reference) {
  Sig a = significant(ours), b = significant(reference), x = exact(v);
  if (a.digits.size() != b.digits.size() || a.negative != b.negative)
    return false;
  // reference + half a unit in its last place must be v exactly.
  if (x.digits != b.digits + "5" || x.exp != b.exp)
    return false;
  // ours must be reference + one unit (with carry).
  std::string up = b.digits;
  int exp_up = b.exp;
  size_t i = up.size();
  while (i > 0 && up[i - 1] == '9')
    up[--i] = '0';
  if (i == 0) {
    up.insert(up.begin(), '1');
    up.pop_back();
    ++exp_up;
  } else {
    ++up[i - 1];
  }
  return a.digits == up && a.exp == exp_up;
}

// The value of the binary16 bit pattern b.
inline double f16_to_double(uint16_t b) {
  int e = (b >> 10) & 0x1F, m = b & 0x3FF;
  double v;
  if (e == 0)
    v = std::ldexp(m, -24);
  else if (e == 31)
    v = m != 0 ? NAN : INFINITY;
  else
    v = std::ldexp(m + 1024, e - 25);
  return (b & 0x8000) != 0 ? -v : v;
}

// The binary16 bit pattern nearest to x, ties to even; infinity from the
// halfway point above the largest finite value (65520) on.
inline uint16_t f16_bits_of(double x) {
  uint16_t sign = std::signbit(x) ? 0x8000 : 0;
  double a = std::fabs(x);
  if (std::isnan(a))
    return sign | 0x7E00;
  // The last magnitude pattern at or below a; 0x7C00 stands for 2^16 here.
  auto value = [](uint32_t b) {
    return b == 0x7C00 ? 65536.0 : f16_to_double(static_cast<uint16_t>(b));
  };
  uint32_t lo = 0, hi = 0x7C00;
  if (a >= 65536.0)
    return sign | 0x7C00;
  while (hi - lo > 1) {
    uint32_t mid = (lo + hi) / 2;
    (value(mid) <= a ? lo : hi) = mid;
  }
  double below = a - value(lo), above = value(hi) - a;
  uint32_t pick = below < above   ? lo
                  : above < below ? hi
                                  : (lo % 2 == 0 ? lo : hi);
  return static_cast<uint16_t>(sign | pick);
}

} // namespace velk_test::float_oracle
