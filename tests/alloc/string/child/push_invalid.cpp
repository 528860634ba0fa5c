// String::push of a value that is not a Unicode scalar value.
#include <cstdlib>

#include "alloc/src/string.h"

int main(int argc, char **argv) {
  if (argc != 2)
    return 2;
  velk::String s = velk::String::from("ok");
  s.push(static_cast<velk::Char>(std::strtoul(argv[1], nullptr, 16)));
  return 3;
}
