// Making and taking apart owned C strings, and the texts of their errors.
#include "alloc/src/ffi/c_str.h"

#include "core/src/fmt/builders.h"
#include "core/src/fmt/debug_forms.h"
#include "core/src/fmt/format_args.h"
#include "core/src/option.h"
#include "core/src/str/converts.h"

namespace velk::alloc::ffi::c_str {

using core::ffi::c_str::detail::find_nul;
using vec::Vec;

// The bytes are copied before they are searched, so a failure can hand its NulError an owned
// vector, though the caller only lent a slice.
Result<CString, NulError> CString::new_(Slice<const u8> bytes,
                                        const core::panic::Location &loc) {
  usize capacity;
  if (VELK_UNLIKELY(__builtin_add_overflow(bytes.len(), usize{1}, &capacity)))
    core::option::unwrap_failed(loc);
  // Room for the NUL is taken up front, so append_nul finds it there: "abc" asks for 4 bytes and
  // needs no second allocation.
  Vec<u8> buf = Vec<u8>::with_capacity(capacity);
  buf.extend_from_slice(bytes);
  Option<usize> nul = find_nul(buf.as_slice());
  if (nul.is_some())
    return Err(NulError(*nul, static_cast<Vec<u8> &&>(buf)));
  return Ok(append_nul(static_cast<Vec<u8> &&>(buf)));
}

Result<CString, NulError> CString::new_(Vec<u8> &&bytes) {
  // The first NUL anywhere fails the call, even one in last place: {97, 98, 0} gives position 2,
  // where from_vec_with_nul would accept it.
  Option<usize> nul = find_nul(bytes.as_slice());
  if (nul.is_some())
    return Err(NulError(*nul, static_cast<Vec<u8> &&>(bytes)));
  return Ok(append_nul(static_cast<Vec<u8> &&>(bytes)));
}

// Callers must have ruled out a NUL in `bytes`; nothing here looks for one.
CString CString::append_nul(Vec<u8> &&bytes) {
  // An exact reservation keeps push from growing a full vector by its usual larger step. When
  // there is spare room already, this changes nothing.
  bytes.reserve_exact(1);
  bytes.push(0);
  return CString(boxed::Box<u8[]>::from_vec(static_cast<Vec<u8> &&>(bytes)));
}

Result<CString, FromVecWithNulError>
CString::from_vec_with_nul(Vec<u8> &&bytes) {
  // One search settles both conditions, because the first NUL is the only one exactly when it is
  // also the last byte. An empty vector has none and is reported as not terminated.
  Option<usize> nul = find_nul(bytes.as_slice());
  if (nul.is_none())
    return Err(FromVecWithNulError(FromBytesWithNulError::not_nul_terminated(),
                                   static_cast<Vec<u8> &&>(bytes)));
  // For {97, 0, 98, 0} the first NUL is at 1, and 1 + 1 is not 4, so position 1 is reported. The
  // sum can't overflow, as the index is below the length.
  if (*nul + 1 != bytes.len())
    return Err(FromVecWithNulError(FromBytesWithNulError::interior_nul(*nul),
                                   static_cast<Vec<u8> &&>(bytes)));
  return Ok(
      CString(boxed::Box<u8[]>::from_vec(static_cast<Vec<u8> &&>(bytes))));
}

CString CString::from(CStr s) {
  return CString(
      boxed::Box<u8[]>::from_vec(Vec<u8>::from_slice(s.to_bytes_with_nul())));
}

CString CString::from_raw(char *ptr) {
  // The count must equal the size of the block, since the box will release it by that length. A
  // NUL written earlier by C code would make it too small.
  usize len = CStr::from_ptr(ptr).to_bytes_with_nul().len();
  return CString(
      boxed::Box<u8[]>::from_raw_parts(cxx::bit_cast<u8 *>(ptr), len));
}

Vec<u8> CString::into_bytes() && {
  Vec<u8> bytes = inner.into_vec();
  // A CString that was emptied has no NUL to drop, and len() - 1 would wrap around at 0.
  if (!bytes.is_empty())
    bytes.truncate(bytes.len() - 1);
  return bytes;
}

Result<string::String, IntoStringError> CString::into_string() && {
  Result<string::String, string::FromUtf8Error> text =
      string::String::from_utf8(static_cast<CString &&>(*this).into_bytes());
  if (text.is_ok())
    return Ok(cxx::move(text).take_value());
  string::FromUtf8Error failed = cxx::move(text).take_error();
  // Read out before the next statement consumes `failed` for its bytes.
  core::str::Utf8Error error = failed.utf8_error();
  // The vector kept the NUL's place, so this appends without allocating.
  return Err(IntoStringError(
      append_nul(static_cast<string::FromUtf8Error &&>(failed).into_bytes()),
      error));
}

} // namespace velk::alloc::ffi::c_str

namespace {
// The kind of a FromVecWithNulError in its debug form, "InteriorNul(2)" or
// "NotNulTerminated".
struct VecErrorKind {
  // Wrapping the error gives it a type of its own, which selects the Debug form below.
  velk::core::ffi::c_str::FromBytesWithNulError error;
};
} // namespace

namespace velk::core::fmt {

using alloc::ffi::c_str::FromVecWithNulError;
using alloc::ffi::c_str::IntoStringError;
using alloc::ffi::c_str::NulError;

template <> struct Debug<VecErrorKind> {
  static Result fmt(const VecErrorKind &k, Formatter &f) {
    // The test is for a position being present, not for its value, so a NUL at 0 still prints as
    // "InteriorNul(0)".
    if (Option<usize> at = k.error.position())
      return f.debug_tuple_field1_finish("InteriorNul", *at);
    return f.write_str("NotNulTerminated");
  }
};

Result Display<NulError>::fmt(const NulError &e, Formatter &f) {
  return velk::write<"nul byte found in provided data at position: {}">(
      f, e.nul_position());
}

Result Debug<NulError>::fmt(const NulError &e, Formatter &f) {
  return f.debug_tuple_field2_finish("NulError", e.nul_position(),
                                     e.as_bytes());
}

Result Display<FromVecWithNulError>::fmt(const FromVecWithNulError &e,
                                         Formatter &f) {
  if (Option<usize> at = e.kind().position())
    return velk::write<"data provided contains an interior nul byte at pos {}">(
        f, *at);
  return f.write_str("data provided is not nul terminated");
}

Result Debug<FromVecWithNulError>::fmt(const FromVecWithNulError &e,
                                       Formatter &f) {
  return f.debug_struct_field2_finish("FromVecWithNulError", "error_kind",
                                      VecErrorKind{e.kind()}, "bytes",
                                      e.as_bytes());
}

// The message carries no details; the Debug form shows the string and the UTF-8 error.
Result Display<IntoStringError>::fmt(const IntoStringError &, Formatter &f) {
  return f.write_str("C string contained non-utf8 bytes");
}

Result Debug<IntoStringError>::fmt(const IntoStringError &e, Formatter &f) {
  return f.debug_struct_field2_finish("IntoStringError", "inner",
                                      e.as_cstring(), "error", e.utf8_error());
}

} // namespace velk::core::fmt
