// Run-time queries for optional processor features.
//
//   #include "velk/detect.h"
//
//   using velk::std::std_detect::detect::arch::aarch64::Feature;
//   if (velk::std::std_detect::is_aarch64_feature_detected(Feature::Sha2))
//     velk::println<"the SHA-2 instructions are there">();
#pragma once

#include "std/src/std_detect/detect/cache.h"
