// A Str built from a null pointer.
#include "core/src/str/str.h"

int main(int argc, char **argv) {
  // argv[argc] is the null pointer that ends the argument vector.
  velk::Str s(argv[argc]);
  return static_cast<int>(s.len());
}
