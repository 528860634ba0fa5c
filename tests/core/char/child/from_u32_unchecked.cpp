// `char_::from_u32_unchecked` of a value that is not a scalar value,
// compiled in the checked tier whatever the build's tier.
#undef VELK_COPT_HARDENED
#define VELK_COPT_HARDENED 1

#include <cstdlib>

#include "core/src/char/char.h"

int main(int argc, char **argv) {
  if (argc != 2)
    return 2;
  auto v = static_cast<velk::u32>(std::strtoul(argv[1], nullptr, 16));
  return static_cast<int>(velk::core::char_::from_u32_unchecked(v).to_u32() &
                          1);
}
