// A slow, obvious unsigned big integer (a vector of 32-bit digits, least
// significant first, no leading zero digits), the reference model of the
// library's fixed-size big numbers and of the exactness checks of the
// power-of-ten tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velk_test {

// Holds the number as trimmed digits and works digit by digit in 64-bit arithmetic, passing the
// high half on as a carry. The arithmetic methods other than div_small change the object in place
// and return it, so calls chain. Zero tests, bit lengths and comparisons read the digit count
// directly, so operations that can leave zero top digits finish with trim.
struct RefBig {
  std::vector<uint32_t> d; // empty is zero

  static RefBig of(uint64_t v) {
    RefBig r;
    while (v != 0) {
      r.d.push_back(static_cast<uint32_t>(v));
      v >>= 32;
    }
    return r;
  }
  void trim() {
    while (!d.empty() && d.back() == 0)
      d.pop_back();
  }
  bool is_zero() const { return d.empty(); }
  size_t bit_length() const {
    if (d.empty())
      return 0;
    // Digits below the top one count in full; {0, 5} gives 32 + 3 = 35.
    size_t n = 32 * (d.size() - 1);
    for (uint32_t top = d.back(); top != 0; top >>= 1)
      ++n;
    return n;
  }
  bool bit(size_t i) const {
    return i / 32 < d.size() && ((d[i / 32] >> (i % 32)) & 1) != 0;
  }
  RefBig &add(const RefBig &o) {
    uint64_t carry = 0;
    // Runs past o's digits while a carry remains, growing d when the carry leaves the top.
    for (size_t i = 0; i < o.d.size() || carry != 0; ++i) {
      if (i == d.size())
        d.push_back(0);
      uint64_t s = uint64_t{d[i]} + (i < o.d.size() ? o.d[i] : 0) + carry;
      d[i] = static_cast<uint32_t>(s);
      carry = s >> 32;
    }
    return *this;
  }
  // Requires *this >= o.
  RefBig &sub(const RefBig &o) {
    int64_t borrow = 0;
    for (size_t i = 0; i < d.size(); ++i) {
      int64_t s = int64_t{d[i]} - (i < o.d.size() ? o.d[i] : 0) - borrow;
      borrow = s < 0 ? 1 : 0;
      // Adding 2^32 back on a borrow keeps the digit in range: 0 - 1 stores 0xFFFFFFFF and borrows
      // 1.
      d[i] = static_cast<uint32_t>(s + (borrow << 32));
    }
    trim();
    return *this;
  }
  RefBig &mul_small(uint32_t m) {
    uint64_t carry = 0;
    for (uint32_t &x : d) {
      uint64_t p = uint64_t{x} * m + carry;
      x = static_cast<uint32_t>(p);
      carry = p >> 32;
    }
    if (carry != 0)
      d.push_back(static_cast<uint32_t>(carry));
    // Multiplying by zero leaves only zero digits, which must go.
    trim();
    return *this;
  }
  RefBig &shl(size_t bits) {
    for (size_t i = 0; i < bits; ++i)
      mul_small(2);
    return *this;
  }
  RefBig &mul(const RefBig &o) {
    // Built apart from d because both operands are read until the end, which also lets a number be
    // multiplied by itself.
    RefBig r;
    r.d.assign(d.size() + o.d.size(), 0);
    for (size_t i = 0; i < d.size(); ++i) {
      uint64_t carry = 0;
      for (size_t j = 0; j < o.d.size() || carry != 0; ++j) {
        // Old digit, carry and product together reach at most 2^64 - 1, so the sum cannot
        // overflow.
        uint64_t p = uint64_t{r.d[i + j]} + carry +
                     (j < o.d.size() ? uint64_t{d[i]} * o.d[j] : 0);
        r.d[i + j] = static_cast<uint32_t>(p);
        carry = p >> 32;
      }
    }
    r.trim();
    *this = r;
    return *this;
  }
  RefBig &pow_mul(uint32_t base, size_t e) {
    for (size_t i = 0; i < e; ++i)
      mul_small(base);
    return *this;
  }
  // Divides by m and returns the remainder.
  uint32_t div_small(uint32_t m) {
    uint64_t rem = 0;
    for (size_t i = d.size(); i-- > 0;) {
      // rem is below m, so v / m fits one digit; m must not be zero. Dividing {0, 1} by 10 leaves
      // 1 from the top digit, then gives 429496729 remainder 6.
      uint64_t v = (rem << 32) | d[i];
      d[i] = static_cast<uint32_t>(v / m);
      rem = v % m;
    }
    trim();
    return static_cast<uint32_t>(rem);
  }
  friend int compare(const RefBig &a, const RefBig &b) {
    // Without leading zeros, more digits means a larger number.
    if (a.d.size() != b.d.size())
      return a.d.size() < b.d.size() ? -1 : 1;
    for (size_t i = a.d.size(); i-- > 0;)
      if (a.d[i] != b.d[i])
        return a.d[i] < b.d[i] ? -1 : 1;
    return 0;
  }
};

} // namespace velk_test
