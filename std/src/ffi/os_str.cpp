// OS strings: copies, case mapping, ordering, hashing and conversions.
#include "std/src/ffi/os_str.h"

namespace velk::std::ffi {

// 64-bit FNV-1a.
static constexpr u64 FNV_OFFSET = 0xcbf29ce484222325;
static constexpr u64 FNV_PRIME = 0x100000001b3;

static u8 ascii_lower(u8 b) {
  // Bytes of 0x80 and above fall outside the range and pass through, so multi-byte UTF-8 sequences
  // survive; 'A' (65) becomes 65 + 32 = 97, 'a'.
  return b >= 'A' && b <= 'Z' ? static_cast<u8>(b + ('a' - 'A')) : b;
}
static u8 ascii_upper(u8 b) {
  return b >= 'a' && b <= 'z' ? static_cast<u8>(b - ('a' - 'A')) : b;
}

OsString OsStr::to_os_string() const { return OsString::from(*this); }

OsString OsStr::to_ascii_lowercase() const {
  OsString s = to_os_string();
  s.make_ascii_lowercase();
  return s;
}

OsString OsStr::to_ascii_uppercase() const {
  OsString s = to_os_string();
  s.make_ascii_uppercase();
  return s;
}

bool OsStr::eq_ignore_ascii_case(OsStr other) const {
  // Case mapping is byte for byte, so unequal lengths can never match, and one bound serves both
  // pointers below.
  if (len() != other.len())
    return false;
  const u8 *a = as_bytes().as_ptr();
  const u8 *b = other.as_bytes().as_ptr();
  for (usize i = 0; i < len(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i]))
      return false;
  return true;
}

cxx::strong_ordering operator<=>(OsStr a, OsStr b) {
  usize n = a.len() < b.len() ? a.len() : b.len();
  // memcmp needs valid pointers even for a zero count, so an empty operand skips it.
  int c = n == 0 ? 0
                 : __builtin_memcmp(a.as_bytes().as_ptr(),
                                    b.as_bytes().as_ptr(), n);
  if (c != 0)
    return c < 0 ? cxx::strong_ordering::less : cxx::strong_ordering::greater;
  // Reached when the shared prefix matches: "ab" against "abc" compares 2 with 3 and gives less.
  return a.len() <=> b.len();
}

u64 OsStr::hash() const {
  // An empty string hashes to this offset; the products wrap modulo 2^64.
  u64 h = FNV_OFFSET;
  for (u8 b : as_bytes())
    h = (h ^ b) * FNV_PRIME;
  return h;
}

OsString BoxedOsStr::into_os_string() && {
  return OsString::from_vec(bytes.into_vec());
}

void OsString::make_ascii_lowercase() {
  for (u8 &b : inner.as_mut_vec())
    b = ascii_lower(b);
}

void OsString::make_ascii_uppercase() {
  for (u8 &b : inner.as_mut_vec())
    b = ascii_upper(b);
}

core::result::Result<alloc::string::String, OsString>
OsString::into_string() && {
  // The check only borrows the bytes, so on failure the string moves out whole.
  if (as_os_str().to_str().is_err())
    return Err(static_cast<OsString &&>(*this));
  // The unchecked conversion relies on the validation just above.
  return Ok(alloc::string::String::from_utf8_unchecked(
      static_cast<OsString &&>(*this).into_vec()));
}

BoxedOsStr OsString::into_boxed_os_str() && {
  return BoxedOsStr(alloc::boxed::Box<u8[]>::from_vec(
      static_cast<OsString &&>(*this).into_vec()));
}

} // namespace velk::std::ffi
