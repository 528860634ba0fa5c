// `CStr`, a borrowed view of a NUL-terminated byte string, and the errors of
// making one from bytes.
//
//   auto c = CStr::from_bytes_with_nul(bytes); // Ok, or where it failed
//   CStr home = CStr::from_ptr(getenv_result); // counts up to the NUL
//   call_c(home.as_ptr());
//   Slice<const u8> b = home.to_bytes();        // without the NUL
//
// A CStr holds the address of its first byte and its length including the
// NUL, and never contains a NUL before the last byte. It owns nothing: the
// bytes must outlive it. The owned form is alloc's CString.
#pragma once

#include "core/src/cxx/bit.h"
#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/macros/hardened.h"
#include "core/src/option.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "core/src/str/error.h"
#include "core/src/str/str.h"

namespace velk::core::ffi::c_str {

// The failure of CStr::from_bytes_with_nul: a NUL before the last byte, at
// `position`, or no NUL at all.
class FromBytesWithNulError {
public:
  enum class Kind : u8 { InteriorNul, NotNulTerminated };

  [[nodiscard]] static constexpr FromBytesWithNulError
  interior_nul(usize position) {
    return FromBytesWithNulError(Kind::InteriorNul, position);
  }
  [[nodiscard]] static constexpr FromBytesWithNulError not_nul_terminated() {
    return FromBytesWithNulError(Kind::NotNulTerminated, 0);
  }

  [[nodiscard]] constexpr Kind kind() const { return error_kind; }
  // Where the interior NUL is; None for the not-terminated kind.
  [[nodiscard]] constexpr Option<usize> position() const {
    if (error_kind == Kind::InteriorNul)
      return Some(nul_at);
    return None;
  }

  friend constexpr bool operator==(const FromBytesWithNulError &,
                                   const FromBytesWithNulError &) = default;

private:
  constexpr FromBytesWithNulError(Kind k, usize at)
      : error_kind(k), nul_at(at) {}

  Kind error_kind;
  usize nul_at;
};

// The failure of CStr::from_bytes_until_nul: the bytes hold no NUL.
struct FromBytesUntilNulError {
  friend constexpr bool operator==(FromBytesUntilNulError,
                                   FromBytesUntilNulError) {
    return true;
  }
};

class CStr {
public:
  // The NUL-terminated string at `ptr`, which must not be null; its length
  // is counted here. The bytes up to and including the NUL must be readable
  // and stay unchanged while the view is used. The checked tier panics with
  // "unsafe precondition violated: `CStr::from_ptr` of a null pointer" when
  // ptr is null.
  [[nodiscard]] static CStr
  from_ptr(const char *ptr,
           const panic::Location &loc = panic::Location::caller()) {
    VELK_HARDENED_CHECK(ptr != nullptr, "`CStr::from_ptr` of a null pointer",
                        loc);
    return CStr(ptr, count_to_nul(ptr) + 1);
  }

  // A view of all of `bytes` when they end in their only NUL; otherwise the
  // position of the first NUL, or the not-terminated error.
  [[nodiscard]] VELK_EXPORT static Result<CStr, FromBytesWithNulError>
  from_bytes_with_nul(Slice<const u8> bytes);
  // A view of `bytes` up to and including their first NUL; whatever follows
  // it is ignored.
  [[nodiscard]] VELK_EXPORT static Result<CStr, FromBytesUntilNulError>
  from_bytes_until_nul(Slice<const u8> bytes);
  // A view of `bytes`, which the caller guarantees end in their only NUL.
  [[nodiscard]] static CStr
  from_bytes_with_nul_unchecked(Slice<const u8> bytes) {
    return CStr(cxx::bit_cast<const char *>(bytes.as_ptr()), bytes.len());
  }
  // A view of a string literal; an array with a NUL inside, or without one
  // at its end, does not compile.
  template <usize N>
  [[nodiscard]] static consteval CStr from_literal(const char (&s)[N]) {
    static_assert(N >= 1);
    for (usize i = 0; i + 1 < N; ++i)
      if (s[i] == '\0')
        not_a_c_string_literal();
    if (s[N - 1] != '\0')
      not_a_c_string_literal();
    return CStr(s, N);
  }

  // The address of the first byte, for calls into C.
  [[nodiscard]] constexpr const char *as_ptr() const { return ptr; }
  // The number of bytes before the NUL.
  [[nodiscard]] constexpr usize count_bytes() const { return len_with_nul - 1; }
  [[nodiscard]] constexpr bool is_empty() const { return len_with_nul == 1; }
  // The bytes without the NUL, and with it.
  [[nodiscard]] Slice<const u8> to_bytes() const {
    return Slice<const u8>(cxx::bit_cast<const u8 *>(ptr), len_with_nul - 1);
  }
  [[nodiscard]] Slice<const u8> to_bytes_with_nul() const {
    return Slice<const u8>(cxx::bit_cast<const u8 *>(ptr), len_with_nul);
  }
  // The bytes without the NUL as text, when they are valid UTF-8.
  [[nodiscard]] Result<Str, str::Utf8Error> to_str() const {
    return Str::from_utf8(to_bytes());
  }

  // Byte-wise equality of the contents.
  friend bool operator==(const CStr &a, const CStr &b) {
    return a.len_with_nul == b.len_with_nul &&
           __builtin_memcmp(a.ptr, b.ptr, a.len_with_nul) == 0;
  }

private:
  constexpr CStr(const char *p, usize n) : ptr(p), len_with_nul(n) {}
  // The number of bytes before the first NUL at `p`.
  [[nodiscard]] VELK_EXPORT static usize count_to_nul(const char *p);
  // Not constexpr: reaching it stops the constant evaluation of from_literal.
  static void not_a_c_string_literal() {}

  const char *ptr;
  usize len_with_nul;
};

namespace detail {
// The index of the first NUL of `bytes`: below 16 bytes by a byte loop,
// from 16 on by the aligned two-words-per-step search of the byte searches.
[[nodiscard]] Option<usize> find_nul(Slice<const u8> bytes);
} // namespace detail

} // namespace velk::core::ffi::c_str

namespace velk::core::fmt {

// The bytes before the NUL as a quoted byte string: "a\xff\"".
template <> struct Debug<ffi::c_str::CStr> {
  VELK_EXPORT static Result fmt(const ffi::c_str::CStr &s, Formatter &f);
};
// "data provided contains an interior nul byte at byte position {}" or
// "data provided is not nul terminated".
template <> struct Display<ffi::c_str::FromBytesWithNulError> {
  VELK_EXPORT static Result fmt(const ffi::c_str::FromBytesWithNulError &e,
                                Formatter &f);
};
// "InteriorNul { position: 2 }" or "NotNulTerminated".
template <> struct Debug<ffi::c_str::FromBytesWithNulError> {
  VELK_EXPORT static Result fmt(const ffi::c_str::FromBytesWithNulError &e,
                                Formatter &f);
};
// "data provided does not contain a nul".
template <> struct Display<ffi::c_str::FromBytesUntilNulError> {
  VELK_EXPORT static Result fmt(const ffi::c_str::FromBytesUntilNulError &e,
                                Formatter &f);
};
// "FromBytesUntilNulError(())".
template <> struct Debug<ffi::c_str::FromBytesUntilNulError> {
  VELK_EXPORT static Result fmt(const ffi::c_str::FromBytesUntilNulError &e,
                                Formatter &f);
};

} // namespace velk::core::fmt

namespace velk {
using core::ffi::c_str::CStr;
} // namespace velk
