// The lane tests of byte_lanes.h for Advanced SIMD, which has no byte mask
// instruction: the two 64-bit halves of the vector, with the top bit of each
// byte gathered by one multiplication per half.
#pragma once

#include "core/src/primitive.h"
#include "core/src/slice/byte_lanes.h"

namespace velk::core::slice::byte_lanes {

// The top bits of the eight bytes of `half` (each 0 or 0xFF) as eight bits,
// byte 0 lowest: the multiplier moves bit 7 of byte k to bit 56 + k.
inline u32 half_mask(u64 half) {
  constexpr u64 TOP_BITS = 0x8080808080808080ull;
  constexpr u64 GATHER = 0x0002040810204081ull;
  return static_cast<u32>(((half & TOP_BITS) * GATHER) >> 56);
}

// Bit i set when lane i of `m` (0 or 0xFF per lane) is set.
inline u32 lane_mask(U8x16 m) {
  const U64x2 halves = __builtin_bit_cast(U64x2, m);
  return half_mask(halves[0]) | (half_mask(halves[1]) << 8);
}

inline bool any_lane(U8x16 m) {
  const U64x2 halves = __builtin_bit_cast(U64x2, m);
  return (halves[0] | halves[1]) != 0;
}

} // namespace velk::core::slice::byte_lanes
