// Schoolbook arithmetic on 32-bit digits with 64-bit intermediates.
#include "core/src/num/bignum.h"

#include "core/src/fmt/num.h"
#include "core/src/panicking.h"

namespace velk::core::num::bignum {

// Arithmetic on numbers held as 32-bit digits, least significant first, each operation carrying or
// borrowing through a 64-bit intermediate. The mutating operations work in place and, apart from
// the division, return the object so calls can be chained. They all rely on digits at and above
// `size` being zero and on `size` being at least 1, and must leave both true. `size` is only an
// upper bound, since results may keep zero digits at the top. Results too large or below zero end
// in the two panics here, possibly after digits have already changed.
[[noreturn, gnu::cold]] static void overflow() {
  core::panicking::panic("bignum overflow");
}
[[noreturn, gnu::cold]] static void underflow() {
  core::panicking::panic("bignum underflow");
}

Big32x40 Big32x40::from_small(u32 v) {
  Big32x40 x;
  x.base[0] = v;
  return x;
}

Big32x40 Big32x40::from_u64(u64 v) {
  Big32x40 x;
  x.base[0] = static_cast<u32>(v);
  x.base[1] = static_cast<u32>(v >> 32);
  x.size = x.base[1] != 0 ? 2 : 1;
  return x;
}

bool Big32x40::get_bit(usize i) const {
  usize d = i / DIGIT_BITS;
  if (d >= CAPACITY)
    return false;
  return ((base[d] >> (i % DIGIT_BITS)) & 1) != 0;
}

bool Big32x40::is_zero() const {
  for (usize i = 0; i < size; ++i)
    if (base[i] != 0)
      return false;
  return true;
}

// Zero digits at the top are skipped first, also because `__builtin_clz` is undefined for 0. For
// 2^32 + 5, n is 2 and the top digit 1 has 31 leading zeros, giving 32 + 1 = 33.
usize Big32x40::bit_length() const {
  usize n = size;
  while (n > 0 && base[n - 1] == 0)
    --n;
  if (n == 0)
    return 0;
  return (n - 1) * DIGIT_BITS +
         (DIGIT_BITS - static_cast<usize>(__builtin_clz(base[n - 1])));
}

Big32x40 &Big32x40::add(const Big32x40 &other) {
  usize n = size > other.size ? size : other.size;
  u32 carry = 0;
  for (usize i = 0; i < n; ++i) {
    // At most 2 * (2^32 - 1) + 1, so the carry is 0 or 1.
    u64 s = u64{base[i]} + other.base[i] + carry;
    base[i] = static_cast<u32>(s);
    carry = static_cast<u32>(s >> 32);
  }
  if (carry != 0) {
    if (n == CAPACITY)
      overflow();
    base[n++] = carry;
  }
  size = n;
  return *this;
}

Big32x40 &Big32x40::add_small(u32 other) {
  u32 carry = other;
  usize i = 0;
  while (carry != 0) {
    if (i == CAPACITY)
      overflow();
    u64 s = u64{base[i]} + carry;
    base[i] = static_cast<u32>(s);
    carry = static_cast<u32>(s >> 32);
    ++i;
  }
  // Here i is one past the last digit changed, so `size` grows only if the carry ran beyond it:
  // 0xFFFFFFFF plus 1 becomes the digits 0, 1 with size 2.
  if (i > size)
    size = i;
  return *this;
}

Big32x40 &Big32x40::sub(const Big32x40 &other) {
  usize n = size > other.size ? size : other.size;
  u32 borrow = 0;
  for (usize i = 0; i < n; ++i) {
    u64 d = u64{base[i]} - other.base[i] - borrow;
    base[i] = static_cast<u32>(d);
    // A negative difference wraps around and sets bit 63, while a non-negative one stays below
    // 2^32.
    borrow = static_cast<u32>(d >> 63);
  }
  if (borrow != 0)
    underflow();
  size = n;
  return *this;
}

Big32x40 &Big32x40::mul_small(u32 other) {
  u32 carry = 0;
  for (usize i = 0; i < size; ++i) {
    u64 p = u64{base[i]} * other + carry;
    base[i] = static_cast<u32>(p);
    carry = static_cast<u32>(p >> 32);
  }
  if (carry != 0) {
    if (size == CAPACITY)
      overflow();
    base[size++] = carry;
  }
  return *this;
}

Big32x40 &Big32x40::mul_pow2(usize bits) {
  usize digits = bits / DIGIT_BITS;
  u32 shift = static_cast<u32>(bits % DIGIT_BITS);
  if (digits >= CAPACITY)
    overflow();
  // Whole digits first, from the top down so that nothing is overwritten
  // before it moves.
  for (usize i = size; i-- > 0;) {
    // A zero digit may fall off the top without loss; a non-zero one would change the value.
    if (i + digits >= CAPACITY) {
      if (base[i] != 0)
        overflow();
      continue;
    }
    base[i + digits] = base[i];
  }
  for (usize i = 0; i < digits; ++i)
    base[i] = 0;
  usize n = size + digits > CAPACITY ? CAPACITY : size + digits;
  // With a shift of 0, the right shifts below would be by 32, which is undefined for a u32.
  if (shift > 0) {
    // Saved before the loop overwrites the top digit.
    u32 top = base[n - 1] >> (DIGIT_BITS - shift);
    for (usize i = n - 1; i > digits; --i)
      base[i] = (base[i] << shift) | (base[i - 1] >> (DIGIT_BITS - shift));
    base[digits] <<= shift;
    if (top != 0) {
      if (n == CAPACITY)
        overflow();
      base[n++] = top;
    }
  }
  size = n;
  return *this;
}

Big32x40 &Big32x40::mul_pow5(usize e) {
  // 5^13 is the largest power of five below 2^32.
  constexpr u32 POW5_13 = 1'220'703'125;
  constexpr u32 SMALL_POW5[13] = {1,       5,        25,       125,    625,
                                  3125,    15625,    78125,    390625, 1953125,
                                  9765625, 48828125, 244140625};
  // For e = 30 this multiplies by 5^13 twice, leaving 4 and the table's 625.
  while (e >= 13) {
    mul_small(POW5_13);
    e -= 13;
  }
  if (e > 0)
    mul_small(SMALL_POW5[e]);
  return *this;
}

Big32x40 &Big32x40::mul_digits(Slice<const u32> other) {
  usize on = other.len();
  while (on > 0 && other[on - 1] == 0)
    --on;
  // The product builds up apart from `base`, whose digits are still being read and which `other`
  // may view.
  u32 ret[CAPACITY] = {};
  usize retsz = 0;
  for (usize i = 0; i < size; ++i) {
    u32 a = base[i];
    if (a == 0)
      continue;
    u32 carry = 0;
    usize j = 0;
    for (; j < on; ++j) {
      if (i + j >= CAPACITY)
        overflow();
      // Cannot overflow: (2^32 - 1)^2 + 2 * (2^32 - 1) is exactly 2^64 - 1.
      u64 p = u64{a} * other[j] + ret[i + j] + carry;
      ret[i + j] = static_cast<u32>(p);
      carry = static_cast<u32>(p >> 32);
    }
    if (carry != 0) {
      if (i + j >= CAPACITY)
        overflow();
      // Plain assignment suffices, as earlier rows end below this digit.
      ret[i + j] = carry;
      ++j;
    }
    if (i + j > retsz)
      retsz = i + j;
  }
  for (usize i = 0; i < CAPACITY; ++i)
    base[i] = ret[i];
  size = retsz > 0 ? retsz : 1;
  return *this;
}

u32 Big32x40::div_rem_small(u32 other) {
  u64 rem = 0;
  for (usize i = size; i-- > 0;) {
    // Since rem < other, the quotient fits one digit. Dividing 2^32 + 5 by 10 takes 1 (quotient 0,
    // remainder 1), then 4294967301, giving 429496730 and remainder 1.
    u64 v = (rem << 32) | base[i];
    base[i] = static_cast<u32>(v / other);
    rem = v % other;
  }
  return static_cast<u32>(rem);
}

int Big32x40::compare(const Big32x40 &other) const {
  // Numbers of different `size` compare correctly because unused digits are zero.
  usize n = size > other.size ? size : other.size;
  for (usize i = n; i-- > 0;) {
    if (base[i] != other.base[i])
      return base[i] < other.base[i] ? -1 : 1;
  }
  return 0;
}

} // namespace velk::core::num::bignum

namespace velk::core::fmt {

static constexpr char HEX_DIGITS[] = "0123456789abcdef";

Result
Debug<core::num::bignum::Big32x40>::fmt(const core::num::bignum::Big32x40 &x,
                                        Formatter &f) {
  Slice<const u32> d = x.digits();
  usize top = d.len() - 1;
  // "0x" and up to 8 digits for the top, then 9 bytes per lower digit.
  char out[2 + 8 + 9 * (core::num::bignum::Big32x40::CAPACITY - 1)];
  usize n = 0;
  out[n++] = '0';
  out[n++] = 'x';
  u32 v = d[top];
  int nibbles = 1;
  // Testing against 8 first keeps the shift below 32; starting from 1 prints zero as "0x0".
  while (nibbles < 8 && (v >> (4 * nibbles)) != 0)
    ++nibbles;
  for (int i = nibbles; i-- > 0;)
    out[n++] = HEX_DIGITS[(v >> (4 * i)) & 0xF];
  for (usize j = top; j-- > 0;) {
    out[n++] = '_';
    for (int i = 8; i-- > 0;)
      out[n++] = HEX_DIGITS[(d[j] >> (4 * i)) & 0xF];
  }
  return f.write_str(Str(out, n));
}

} // namespace velk::core::fmt
