// The demo: a program started through the runtime's entry point.
#include "core/src/str/str.h"

int main() {
  velk::Str greeting = "hello from the Velk runtime";
  return greeting.is_empty() ? 1 : 0;
}
