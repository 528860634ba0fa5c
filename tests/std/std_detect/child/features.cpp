// Prints the processor's feature words as the C library gives them and the
// features the library detected, through the query a program compiles in:
//   hwcap=<hex> hwcap2=<hex>
//   <name> <name> ...
#include <cstdio>
#include <sys/auxv.h>

#include "std/src/std_detect/detect/cache.h"

namespace detect = velk::std::std_detect::detect;
using detect::arch::aarch64::Feature;

int main() {
  std::printf("hwcap=%lx hwcap2=%lx\n", getauxval(AT_HWCAP),
              getauxval(AT_HWCAP2));
  for (unsigned i = 0; i < detect::arch::aarch64::FEATURE_COUNT; ++i) {
    Feature f = static_cast<Feature>(i);
    if (velk::std::std_detect::is_aarch64_feature_detected(f)) {
      velk::Str name = detect::arch::aarch64::to_str(f);
      std::printf("%.*s ", static_cast<int>(name.len()), name.as_ptr());
    }
  }
  std::printf("\n");
  return 0;
}
