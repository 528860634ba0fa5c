// Truncates a string inside a multi-byte character.
#include "alloc/src/string.h"

int main() {
  velk::String s = velk::String::from("a\u00E9");
  s.truncate(2);
  return 3;
}
