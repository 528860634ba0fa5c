// Making C-string views: the NUL search over a byte view, the length count
// behind a bare pointer, and the texts of the errors.
#include "core/src/ffi/c_str.h"

#include "core/src/bstr.h"
#include "core/src/fmt/builders.h"
#include "core/src/fmt/format_args.h"
#include "core/src/slice/memchr.h"

namespace velk::core::ffi::c_str {

namespace {
constexpr usize WORD = sizeof(u64);
} // namespace

Option<usize> detail::find_nul(Slice<const u8> bytes) {
  return slice::memchr::memchr_words(0, bytes);
}

// The length of the string at `p`, with no bound to stop at. Bytes are read
// one by one up to an 8-byte boundary and then a whole aligned word at a
// time (zero-byte test as in the byte searches). An aligned word never
// straddles a page, so it cannot fault where the NUL's own word would not;
// its bytes past the NUL may lie outside the object, which is why the
// address sanitizer does not watch this loop. A word that holds the NUL is
// finished byte by byte.
[[gnu::no_sanitize_address]] usize CStr::count_to_nul(const char *p) {
  const u8 *s = cxx::bit_cast<const u8 *>(p);
  usize i = 0;
  while (cxx::bit_cast<usize>(s + i) % WORD != 0) {
    if (s[i] == 0)
      return i;
    ++i;
  }
  for (;;) {
    u64 w;
    __builtin_memcpy(&w, s + i, WORD);
    if (slice::memchr::contains_zero_byte(w))
      break;
    i += WORD;
  }
  while (s[i] != 0)
    ++i;
  return i;
}

Result<CStr, FromBytesWithNulError>
CStr::from_bytes_with_nul(Slice<const u8> bytes) {
  Option<usize> nul = detail::find_nul(bytes);
  if (nul.is_none())
    return Err(FromBytesWithNulError::not_nul_terminated());
  if (*nul + 1 != bytes.len())
    return Err(FromBytesWithNulError::interior_nul(*nul));
  return Ok(from_bytes_with_nul_unchecked(bytes));
}

Result<CStr, FromBytesUntilNulError>
CStr::from_bytes_until_nul(Slice<const u8> bytes) {
  Option<usize> nul = detail::find_nul(bytes);
  if (nul.is_none())
    return Err(FromBytesUntilNulError{});
  return Ok(from_bytes_with_nul_unchecked(bytes.to(*nul + 1)));
}

} // namespace velk::core::ffi::c_str

namespace velk::core::fmt {

using ffi::c_str::FromBytesWithNulError;

Result Debug<ffi::c_str::CStr>::fmt(const ffi::c_str::CStr &s, Formatter &f) {
  return Debug<bstr::ByteStr>::fmt(bstr::ByteStr(s.to_bytes()), f);
}

Result Display<FromBytesWithNulError>::fmt(const FromBytesWithNulError &e,
                                           Formatter &f) {
  if (Option<usize> at = e.position())
    return velk::write<
        "data provided contains an interior nul byte at byte position {}">(f,
                                                                           *at);
  return f.write_str("data provided is not nul terminated");
}

Result Debug<FromBytesWithNulError>::fmt(const FromBytesWithNulError &e,
                                         Formatter &f) {
  if (Option<usize> at = e.position())
    return f.debug_struct_field1_finish("InteriorNul", "position", *at);
  return f.write_str("NotNulTerminated");
}

Result Display<ffi::c_str::FromBytesUntilNulError>::fmt(
    const ffi::c_str::FromBytesUntilNulError &, Formatter &f) {
  return f.write_str("data provided does not contain a nul");
}

Result Debug<ffi::c_str::FromBytesUntilNulError>::fmt(
    const ffi::c_str::FromBytesUntilNulError &, Formatter &f) {
  return f.debug_tuple_field1_finish("FromBytesUntilNulError", Unit{});
}

} // namespace velk::core::fmt
