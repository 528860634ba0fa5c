// The lane tests of byte_lanes.h with SSE2's byte mask instruction.
#pragma once

#include "core/src/primitive.h"
#include "core/src/slice/byte_lanes.h"

namespace velk::core::slice::byte_lanes {

using I8x16 = char __attribute__((vector_size(16)));

// Bit i set when lane i of `m` (0 or 0xFF per lane) is set.
inline u32 lane_mask(U8x16 m) {
  return static_cast<u32>(
      __builtin_ia32_pmovmskb128(__builtin_bit_cast(I8x16, m)));
}

inline bool any_lane(U8x16 m) { return lane_mask(m) != 0; }

} // namespace velk::core::slice::byte_lanes
