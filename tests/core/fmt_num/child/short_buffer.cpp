// Renders a five-digit number into a four-byte buffer with `_fmt`, which must
// panic instead of writing before the buffer.
#include "core/src/fmt/num.h"

int main() {
  velk::u8 buf[4];
  velk::Str s = velk::core::fmt::num::_fmt(12345u, buf, sizeof(buf));
  return static_cast<int>(s.len());
}
