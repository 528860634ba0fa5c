// The auxiliary vector as the kernel lays it out in /proc/self/auxv:
// consecutive (type, value) pairs of native-order 64-bit words, ended by
// type 0.
#pragma once

#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"

namespace velk::std::sys::auxv {

inline constexpr u64 AT_NULL_TYPE = 0;
inline constexpr u64 AT_HWCAP_TYPE = 16;
inline constexpr u64 AT_HWCAP2_TYPE = 26;

// The processor's two feature words.
struct HwcapWords {
  u64 hwcap;
  u64 hwcap2;
};

// The feature words of the vector in `bytes`; None when no AT_HWCAP entry
// comes before the end (AT_HWCAP2 is 0 when absent). A trailing partial
// pair is ignored.
[[nodiscard]] Option<HwcapWords> parse_hwcap(Slice<const u8> bytes);

} // namespace velk::std::sys::auxv
