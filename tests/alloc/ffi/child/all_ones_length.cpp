// Asks CString::new_ for a copy of a byte view whose length is all ones
// bits, which leaves no room for the NUL; the view is never read.
#include "alloc/src/ffi/c_str.h"

int main() {
  static const velk::u8 byte = 'a';
  velk::Slice<const velk::u8> huge(&byte, ~velk::usize{0});
  (void)velk::CString::new_(huge);
  return 3;
}
