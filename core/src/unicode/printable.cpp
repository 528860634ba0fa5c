// The printable test over the generated singleton and run-length tables.
#include "core/src/unicode/printable.h"

#include "core/src/primitive.h"
#include "core/src/unicode/printable_tables.h"

namespace velk::core::unicode::printable {

// Planes 0 and 1 are described in two parts. The singletons are isolated
// code points that are not printable, grouped by high byte: pairs (high
// byte, count) in ascending order, then the low bytes of each group in
// order. The run-length list alternates printable and non-printable run
// lengths from U+xx0000, printable first; a byte with its top bit set
// starts a two-byte, 15-bit length. Runs treat singletons as printable.
static constexpr u8 LONG_RUN = 0x80;

template <usize U, usize L, usize N>
static bool check(u32 x, const u8 (&uppers)[U][2], const u8 (&lowers)[L],
                  const u8 (&normal)[N]) {
  u32 low16 = x & 0xFFFF;
  u8 high = static_cast<u8>(low16 >> 8);
  u8 low = static_cast<u8>(low16 & 0xFF);
  usize lower_start = 0;
  for (usize i = 0; i < U; ++i) {
    usize lower_end = lower_start + uppers[i][1];
    if (uppers[i][0] == high) {
      for (usize j = lower_start; j < lower_end; ++j)
        if (lowers[j] == low)
          return false;
    } else if (uppers[i][0] > high) {
      break;
    }
    lower_start = lower_end;
  }
  i32 rest = static_cast<i32>(low16);
  bool printable = true;
  usize i = 0;
  while (i < N) {
    i32 len = normal[i++];
    if ((len & LONG_RUN) != 0 && i < N)
      len = ((len & 0x7F) << 8) | normal[i++];
    rest -= len;
    if (rest < 0)
      break;
    printable = !printable;
  }
  return printable;
}

bool is_printable(Char c) {
  u32 x = c.to_u32();
  if (x < 0x20)
    return false;
  if (x < 0x7F)
    return true;
  if (x < 0x10000)
    return check(x, SINGLETONS0U, SINGLETONS0L, NORMAL0);
  if (x < 0x20000)
    return check(x, SINGLETONS1U, SINGLETONS1L, NORMAL1);
  for (const u32 *range : HIGH_NONPRINTABLE)
    if (x >= range[0] && x < range[1])
      return false;
  return true;
}

} // namespace velk::core::unicode::printable
