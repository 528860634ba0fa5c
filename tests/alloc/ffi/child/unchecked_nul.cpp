// Hands CString::_from_vec_unchecked bytes with a NUL in them, compiled in
// the checked tier whatever the build's tier (the check is inline, so this
// translation unit alone decides).
#undef VELK_COPT_HARDENED
#define VELK_COPT_HARDENED 1

#include "alloc/src/ffi/c_str.h"

int main() {
  velk::Vec<velk::u8> v;
  for (velk::u8 b : {velk::u8{'a'}, velk::u8{0}, velk::u8{'b'}})
    v.push(b);
  velk::CString s = velk::CString::_from_vec_unchecked(
      static_cast<velk::Vec<velk::u8> &&>(v));
  return s.count_bytes() == 3 ? 3 : 4;
}
