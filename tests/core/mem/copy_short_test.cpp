// The short copy and fill at every length across their size classes: the
// bytes in range are written, and not one byte on either side.
#include <gtest/gtest.h>

#include "core/src/mem/copy_short.h"

namespace {

using velk::u8;
using velk::usize;

constexpr usize MAX = 40;
constexpr usize GUARD = 8;
constexpr u8 UNTOUCHED = 0xEE;

TEST(CopyShort, CopiesExactlyTheBytesAtEveryLength) {
  u8 from[MAX];
  for (usize i = 0; i < MAX; ++i)
    from[i] = static_cast<u8>(i + 1);
  for (usize n = 0; n <= MAX; ++n) {
    u8 to[GUARD + MAX + GUARD];
    __builtin_memset(to, UNTOUCHED, sizeof to);
    velk::core::mem::copy_short(to + GUARD, from, n);
    for (usize i = 0; i < sizeof to; ++i) {
      const bool inside = i >= GUARD && i < GUARD + n;
      EXPECT_EQ(to[i], inside ? from[i - GUARD] : UNTOUCHED)
          << "length " << n << ", byte " << i;
    }
  }
}

TEST(FillShort, FillsExactlyTheBytesAtEveryLength) {
  for (u8 byte : {u8{0x00}, u8{0x20}, u8{0xFF}}) {
    for (usize n = 0; n <= MAX; ++n) {
      u8 to[GUARD + MAX + GUARD];
      __builtin_memset(to, UNTOUCHED, sizeof to);
      velk::core::mem::fill_short(to + GUARD, byte, n);
      for (usize i = 0; i < sizeof to; ++i) {
        const bool inside = i >= GUARD && i < GUARD + n;
        EXPECT_EQ(to[i], inside ? byte : UNTOUCHED)
            << "byte " << int{byte} << ", length " << n << ", at " << i;
      }
    }
  }
}

} // namespace
