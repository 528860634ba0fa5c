// String::push of a value that is not a Unicode scalar value. Such a Char
// exists only when a caller breaks from_u32_unchecked's promise; with the
// constructor unchecked, as in a release build, push is the last line of
// defence.
#undef VELK_COPT_HARDENED
#define VELK_COPT_HARDENED 0

#include <cstdlib>

#include "alloc/src/string.h"

int main(int argc, char **argv) {
  if (argc != 2)
    return 2;
  velk::String s = velk::String::from("ok");
  s.push(velk::core::char_::from_u32_unchecked(
      static_cast<velk::u32>(std::strtoul(argv[1], nullptr, 16))));
  return 3;
}
