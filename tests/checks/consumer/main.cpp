// Uses the installed headers and library.
#include "core/src/str/str.h"

int main() {
  velk::Str s = "installed";
  return s.len() == 9 ? 0 : 1;
}
