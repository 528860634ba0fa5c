// The process-wide feature cache and the query programs compile in.
//
//   using std_detect::detect::arch::aarch64::Feature;
//   if (std_detect::is_aarch64_feature_detected(Feature::Aes))
//     ... the AES code path
//
// Three words, read and written with relaxed atomics: feature i lives in
// word i / 63, bit i % 63, and bit 63 of each word says the word is
// initialised. All zero at load. A query is one load and one bit test once
// the cache is filled, which the library does at load time; a query that
// finds the word empty detects first. On architectures other than aarch64
// every feature is absent (their words hold other bits).
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "std/src/std_detect/detect/arch/aarch64.h"

namespace velk::std::std_detect::detect::cache {

inline constexpr usize CACHE_WORDS = 3;
inline constexpr usize BITS_PER_WORD = 63;
inline constexpr usize INITIALIZED_BIT = usize{1} << 63;

// Exported: the inline query reads it.
VELK_EXPORT extern usize CACHE[CACHE_WORDS];

// Detects the features, stores them in CACHE and returns them (bit i:
// feature i). Idempotent, needs no lock: concurrent callers store the same
// words.
VELK_EXPORT u128 detect_and_initialize();

// Whether feature `index` is present, detecting first when its word is
// still empty.
[[nodiscard]] inline bool test(usize index) {
  usize word = __atomic_load_n(&CACHE[index / BITS_PER_WORD], __ATOMIC_RELAXED);
  if (__builtin_expect((word & INITIALIZED_BIT) == 0, 0))
    return ((detect_and_initialize() >> index) & 1) != 0;
  return ((word >> (index % BITS_PER_WORD)) & 1) != 0;
}

} // namespace velk::std::std_detect::detect::cache

namespace velk::std::std_detect {

// Whether the processor has `feature`: a load and a bit test.
[[nodiscard]] inline bool
is_aarch64_feature_detected(detect::arch::aarch64::Feature feature) {
  return detect::cache::test(static_cast<usize>(feature));
}

} // namespace velk::std::std_detect
