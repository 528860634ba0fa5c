// The aarch64 feature set derived from the kernel's two hardware-capability
// words: a feature is reported only when every facility it relies on is
// present too.
//
//   AtHwcap caps = AtHwcap::from(words.hwcap, words.hwcap2);
//   u128 set = caps.features();          // bit i: Feature i
#pragma once

#include "core/src/primitive.h"

namespace velk::std::std_detect::detect::os::aarch64 {

// The bits of AT_HWCAP and AT_HWCAP2 that the derivation reads (30 of word
// 1, 48 of word 2); the others are dropped.
struct AtHwcap {
  u64 hwcap;
  u64 hwcap2;

  [[nodiscard]] static AtHwcap from(u64 hwcap, u64 hwcap2);
  // The feature set, bit i for feature i.
  [[nodiscard]] u128 features() const;
};

} // namespace velk::std::std_detect::detect::os::aarch64
