// `Layout::from_size_align_unchecked` of an invalid pair, compiled in the
// checked tier whatever the build's tier (the check is inline).
#undef VELK_COPT_HARDENED
#define VELK_COPT_HARDENED 1

#include <cstring>

#include "alloc/src/alloc/layout.h"

int main(int argc, char **argv) {
  if (argc != 2)
    return 2;
  using velk::alloc::alloc::Layout;
  // volatile: the pair is not known while compiling.
  volatile velk::usize size = 8, align = 8;
  if (std::strcmp(argv[1], "align_not_power_of_two") == 0)
    align = 12;
  else if (std::strcmp(argv[1], "align_zero") == 0)
    align = 0;
  else if (std::strcmp(argv[1], "size_too_large") == 0)
    size = (velk::usize{1} << 63) - 7;
  else
    return 2;
  Layout l = Layout::from_size_align_unchecked(size, align);
  return static_cast<int>(l.size() & 1);
}
