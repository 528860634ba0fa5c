// Fixed-width integer aliases, the machine word and the unit value.
#pragma once

#include "core/src/cxx/cstddef.h"
#include "core/src/cxx/cstdint.h"

namespace velk {

using u8 = cxx::uint8_t;
using u16 = cxx::uint16_t;
using u32 = cxx::uint32_t;
using u64 = cxx::uint64_t;
using u128 = unsigned __int128;
using i8 = cxx::int8_t;
using i16 = cxx::int16_t;
using i32 = cxx::int32_t;
using i64 = cxx::int64_t;
using i128 = __int128;
using usize = cxx::size_t;
// The binary floating-point formats IEEE 754 binary32 and binary64.
using f32 = float;
using f64 = double;

// The IEEE 754 binary16 format, held as its bit pattern. Not every compiler
// of the two targets offers arithmetic on it (GCC 12 has _Float16 on x86_64
// only), and the library needs none: it formats and parses binary16 values
// through their bits. Named like the other primitive number types.
struct f16 {
  u16 bits;

  [[nodiscard]] static constexpr f16 from_bits(u16 b) { return f16{b}; }
  [[nodiscard]] constexpr u16 to_bits() const { return bits; }
};
using isize = cxx::ptrdiff_t;

static_assert(sizeof(f16) == 2 && sizeof(f32) == 4 && sizeof(f64) == 8);
static_assert(alignof(f16) == 2);
static_assert(sizeof(usize) == 8 && sizeof(isize) == 8,
              "the runtime targets 64-bit machines only");

constexpr u128 U128_MAX = ~static_cast<u128>(0);
constexpr i128 I128_MAX = static_cast<i128>(U128_MAX >> 1);
constexpr i128 I128_MIN = -I128_MAX - 1;

// The empty tuple: the value of an operation that produces nothing.
struct Unit {
  friend constexpr bool operator==(Unit, Unit) { return true; }
};

} // namespace velk
