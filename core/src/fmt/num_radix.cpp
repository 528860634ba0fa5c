// Binary, octal and hexadecimal rendering of integer bit patterns.
#include "core/src/cxx/bit.h"
#include "core/src/fmt/num.h"

namespace velk::core::fmt::num {

namespace {
struct RadixInfo {
  u32 shift;
  const char *digits;
  Str prefix;
};
} // namespace

// Indexed by `Radix`. Upper-case hexadecimal keeps the lower-case "0x".
static constexpr RadixInfo RADIXES[] = {
    {1, "01", "0b"},
    {3, "01234567", "0o"},
    {4, "0123456789abcdef", "0x"},
    {4, "0123456789ABCDEF", "0x"},
};

// Digits are taken from the low end, so the buffer fills from its end; one
// byte per bit covers binary, the longest case.
template <class U> static Result pad_radix(U bits, Radix radix, Formatter &f) {
  const RadixInfo &info = RADIXES[static_cast<u8>(radix)];
  const U mask = static_cast<U>((1u << info.shift) - 1);
  u8 buf[sizeof(U) * 8];
  u8 *end = buf + sizeof(buf);
  u8 *p = end;
  do {
    *--p = static_cast<u8>(info.digits[static_cast<usize>(bits & mask)]);
    bits >>= info.shift;
  } while (bits != 0);
  return f.pad_integral(
      true, info.prefix,
      Str(cxx::bit_cast<const char *>(p), static_cast<usize>(end - p)));
}

Result fmt_radix(u32 bits, Radix radix, Formatter &f) {
  return pad_radix(bits, radix, f);
}

Result fmt_radix(u64 bits, Radix radix, Formatter &f) {
  return pad_radix(bits, radix, f);
}

Result fmt_radix(u128 bits, Radix radix, Formatter &f) {
  return pad_radix(bits, radix, f);
}

} // namespace velk::core::fmt::num
