// Sixteen bytes as one vector value, for the byte searches: the lanes that
// equal a byte, and which lanes are set. Built on the compiler's vector
// types, so no intrinsic header is needed; the two operations that differ
// between the architectures come from x86_64/ or aarch64/.
#pragma once

#include "core/src/macros/architectures.h"
#include "core/src/primitive.h"

namespace velk::core::slice::byte_lanes {

using U8x16 = u8 __attribute__((vector_size(16)));
using U64x2 = u64 __attribute__((vector_size(16)));

inline U8x16 load(const u8 *p) {
  U8x16 v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

inline U8x16 splat(u8 x) {
  U8x16 v = {x, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x};
  return v;
}

// 0xFF in each lane of `v` equal to the lane of `s`, else 0.
inline U8x16 equal(U8x16 v, U8x16 s) {
  return __builtin_bit_cast(U8x16, v == s);
}

} // namespace velk::core::slice::byte_lanes

#if VELK_TARGET_ARCH_IS_X86_64
#include "core/src/slice/x86_64/byte_lanes.h"
#elif VELK_TARGET_ARCH_IS_AARCH64
#include "core/src/slice/aarch64/byte_lanes.h"
#endif
