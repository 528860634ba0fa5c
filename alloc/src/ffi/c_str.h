// `CString`, an owned NUL-terminated byte string on the heap, and the errors
// of making one.
//
//   auto made = CString::new_("/tmp/x");    // Ok, or NulError
//   CString path = cxx::move(made).unwrap();
//   open(path.as_ptr(), ...);               // "/tmp/x\0"
//   CStr view = path.as_c_str();
//   CowStr text = to_string_lossy(view);    // borrowed when valid UTF-8
//
// The bytes live in a block of exactly their number, the terminating NUL
// included, and hold no other NUL. Every failed conversion hands the offered
// bytes back inside its error. A CString is trivially relocatable; a
// moved-from one holds nothing and may only be destroyed or assigned to.
#pragma once

#include "alloc/src/borrow.h"
#include "alloc/src/boxed.h"
#include "alloc/src/string.h"
#include "alloc/src/vec/vec.h"
#include "core/src/cxx/bit.h"
#include "core/src/ffi/c_str.h"
#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/macros/hardened.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "core/src/str/error.h"
#include "core/src/str/str.h"

namespace velk::alloc::ffi::c_str {

using core::ffi::c_str::CStr;
using core::ffi::c_str::FromBytesUntilNulError;
using core::ffi::c_str::FromBytesWithNulError;

class CString;
class IntoStringError;

// The failure of CString::new_: the position of the first NUL and every
// byte offered.
class NulError {
public:
  NulError(usize position, vec::Vec<u8> &&offered)
      : nul_at(position), bytes(static_cast<vec::Vec<u8> &&>(offered)) {}

  [[nodiscard]] usize nul_position() const { return nul_at; }
  [[nodiscard]] Slice<const u8> as_bytes() const { return bytes.as_slice(); }
  // The bytes offered, leaving the error empty.
  [[nodiscard]] vec::Vec<u8> into_vec() && {
    return static_cast<vec::Vec<u8> &&>(bytes);
  }

private:
  usize nul_at;
  vec::Vec<u8> bytes;
};

// The failure of CString::from_vec_with_nul: an interior NUL (with its
// position) or no NUL at the end, and the vector offered.
class FromVecWithNulError {
public:
  FromVecWithNulError(FromBytesWithNulError kind, vec::Vec<u8> &&offered)
      : error_kind(kind), bytes(static_cast<vec::Vec<u8> &&>(offered)) {}

  [[nodiscard]] FromBytesWithNulError kind() const { return error_kind; }
  [[nodiscard]] Slice<const u8> as_bytes() const { return bytes.as_slice(); }
  [[nodiscard]] vec::Vec<u8> into_bytes() && {
    return static_cast<vec::Vec<u8> &&>(bytes);
  }

private:
  FromBytesWithNulError error_kind;
  vec::Vec<u8> bytes;
};

class CString {
public:
  static constexpr bool TRIVIALLY_RELOCATABLE = true;

  // A copy of `text` (or `bytes`) with a NUL appended, in a block of exactly
  // len + 1 bytes; a NulError holding the position of the first NUL and the
  // copied bytes when they contain one. Panics with "called
  // `Option::unwrap()` on a `None` value" when the length is all ones bits,
  // leaving no room for the NUL.
  [[nodiscard]] VELK_EXPORT static Result<CString, NulError>
  new_(Slice<const u8> bytes,
       const core::panic::Location &loc = core::panic::Location::caller());
  [[nodiscard]] static Result<CString, NulError>
  new_(Str text,
       const core::panic::Location &loc = core::panic::Location::caller()) {
    return new_(text.as_bytes(), loc);
  }
  // The same taking `bytes` over: their block is reused, and handed back in
  // the NulError when they contain a NUL.
  [[nodiscard]] VELK_EXPORT static Result<CString, NulError>
  new_(vec::Vec<u8> &&bytes);

  // Takes `bytes`, which the caller guarantees hold no NUL, and appends the
  // NUL: a full vector grows by exactly one byte, and the block ends at
  // exactly len + 1 bytes. The checked tier panics with "unsafe precondition
  // violated: `CString::_from_vec_unchecked` of bytes with a NUL" when they
  // hold one.
  [[nodiscard]] static CString _from_vec_unchecked(
      vec::Vec<u8> &&bytes,
      const core::panic::Location &loc = core::panic::Location::caller()) {
    VELK_HARDENED_CHECK(CStr::from_bytes_until_nul(bytes.as_slice()).is_err(),
                        "`CString::_from_vec_unchecked` of bytes with a NUL",
                        loc);
    return append_nul(static_cast<vec::Vec<u8> &&>(bytes));
  }
  // Takes `bytes` when they end in their only NUL, shrinking the block to
  // their length; otherwise hands them back inside the error.
  [[nodiscard]] VELK_EXPORT static Result<CString, FromVecWithNulError>
  from_vec_with_nul(vec::Vec<u8> &&bytes);
  // An owned copy of `s`.
  [[nodiscard]] VELK_EXPORT static CString from(CStr s);

  // Takes back a string that into_raw gave up; its length is counted again
  // up to the NUL, which must still be the one into_raw left.
  [[nodiscard]] VELK_EXPORT static CString from_raw(char *ptr);
  // Gives up ownership, for a C function that keeps the string; from_raw
  // takes it back. The CString is left empty.
  [[nodiscard]] char *into_raw() {
    return cxx::bit_cast<char *>(inner.into_vec().into_raw_parts().ptr);
  }

  CString(CString &&) noexcept = default;
  CString &operator=(CString &&) noexcept = default;
  // Copies are explicit: see clone().
  CString(const CString &) = delete;
  CString &operator=(const CString &) = delete;
  ~CString() = default;

  [[nodiscard]] CString clone() const { return from(as_c_str()); }

  [[nodiscard]] CStr as_c_str() const {
    return CStr::from_bytes_with_nul_unchecked(as_bytes_with_nul());
  }
  // The address of the first byte, for calls into C.
  [[nodiscard]] const char *as_ptr() const {
    return cxx::bit_cast<const char *>(inner.as_ptr());
  }
  // The bytes without the NUL, and with it.
  [[nodiscard]] Slice<const u8> as_bytes() const {
    return Slice<const u8>(inner.as_ptr(), inner.len() - 1);
  }
  [[nodiscard]] Slice<const u8> as_bytes_with_nul() const {
    return Slice<const u8>(inner.as_ptr(), inner.len());
  }
  [[nodiscard]] usize count_bytes() const { return inner.len() - 1; }

  // The bytes without the NUL as a vector (capacity one more than its
  // length, the NUL's place), and with it; the CString is left empty.
  [[nodiscard]] VELK_EXPORT vec::Vec<u8> into_bytes() &&;
  [[nodiscard]] vec::Vec<u8> into_bytes_with_nul() && {
    return inner.into_vec();
  }
  // The bytes without the NUL as text when they are valid UTF-8 (reusing
  // the block); otherwise the CString, intact, inside the error.
  [[nodiscard]] VELK_EXPORT Result<string::String, IntoStringError>
  into_string() &&;
  // The bytes without the NUL as text, every invalid sequence replaced by
  // U+FFFD: borrowed from this string when they are valid UTF-8.
  [[nodiscard]] borrow::CowStr to_string_lossy() const {
    return string::String::from_utf8_lossy(as_bytes());
  }

  friend bool operator==(const CString &a, const CString &b) {
    return a.as_c_str() == b.as_c_str();
  }
  friend bool operator==(const CString &a, CStr b) { return a.as_c_str() == b; }

private:
  // The body of _from_vec_unchecked, for callers that found no NUL.
  [[nodiscard]] VELK_EXPORT static CString append_nul(vec::Vec<u8> &&bytes);

  explicit CString(boxed::Box<u8[]> &&with_nul)
      : inner(static_cast<boxed::Box<u8[]> &&>(with_nul)) {}

  boxed::Box<u8[]> inner;
};

static_assert(sizeof(CString) == 2 * sizeof(usize));

// The failure of CString::into_string: where the bytes stop being UTF-8,
// and the CString given back.
class IntoStringError {
public:
  IntoStringError(CString &&s, core::str::Utf8Error e)
      : inner(static_cast<CString &&>(s)), error(e) {}

  [[nodiscard]] core::str::Utf8Error utf8_error() const { return error; }
  [[nodiscard]] CString into_cstring() && {
    return static_cast<CString &&>(inner);
  }
  [[nodiscard]] const CString &as_cstring() const { return inner; }

private:
  CString inner;
  core::str::Utf8Error error;
};

// The bytes of `s` before its NUL as text, every invalid sequence replaced
// by U+FFFD: borrowed from `s` when they are valid UTF-8, otherwise a new
// string.
[[nodiscard]] inline borrow::CowStr to_string_lossy(CStr s) {
  return string::String::from_utf8_lossy(s.to_bytes());
}

} // namespace velk::alloc::ffi::c_str

namespace velk::core::fmt {

// As the CStr: a quoted byte string of the bytes before the NUL.
template <> struct Debug<alloc::ffi::c_str::CString> {
  static Result fmt(const alloc::ffi::c_str::CString &s, Formatter &f) {
    return Debug<ffi::c_str::CStr>::fmt(s.as_c_str(), f);
  }
};
// "nul byte found in provided data at position: {}".
template <> struct Display<alloc::ffi::c_str::NulError> {
  VELK_EXPORT static Result fmt(const alloc::ffi::c_str::NulError &e,
                                Formatter &f);
};
// "NulError(3, [97, 98, 99, 0])".
template <> struct Debug<alloc::ffi::c_str::NulError> {
  VELK_EXPORT static Result fmt(const alloc::ffi::c_str::NulError &e,
                                Formatter &f);
};
// "data provided contains an interior nul byte at pos {}" or "data provided
// is not nul terminated".
template <> struct Display<alloc::ffi::c_str::FromVecWithNulError> {
  VELK_EXPORT static Result fmt(const alloc::ffi::c_str::FromVecWithNulError &e,
                                Formatter &f);
};
// "FromVecWithNulError { error_kind: InteriorNul(2), bytes: [...] }", the
// kind NotNulTerminated when no NUL ends the bytes.
template <> struct Debug<alloc::ffi::c_str::FromVecWithNulError> {
  VELK_EXPORT static Result fmt(const alloc::ffi::c_str::FromVecWithNulError &e,
                                Formatter &f);
};
// "C string contained non-utf8 bytes".
template <> struct Display<alloc::ffi::c_str::IntoStringError> {
  VELK_EXPORT static Result fmt(const alloc::ffi::c_str::IntoStringError &e,
                                Formatter &f);
};
// "IntoStringError { inner: \"a\\xff\", error: Utf8Error { ... } }".
template <> struct Debug<alloc::ffi::c_str::IntoStringError> {
  VELK_EXPORT static Result fmt(const alloc::ffi::c_str::IntoStringError &e,
                                Formatter &f);
};

} // namespace velk::core::fmt

namespace velk {
using alloc::ffi::c_str::CString;
} // namespace velk
