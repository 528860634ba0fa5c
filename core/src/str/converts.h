// Text from bytes: the checked conversion and the rendering of its error.
//
//   Result<Str, Utf8Error> s = converts::from_utf8(bytes);
//   velk::format<"{}">(s.error_ref());
//   // "invalid utf-8 sequence of 1 bytes from index 3"
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "core/src/str/error.h"
#include "core/src/str/str.h"

namespace velk::core::str::converts {

// The bytes as a view of text when they are valid UTF-8, otherwise where and
// how they are not (`Str::from_utf8` is the same).
[[nodiscard]] inline Result<Str, Utf8Error> from_utf8(Slice<const u8> bytes) {
  return Str::from_utf8(bytes);
}
// The same over bytes that may be changed, as a view that changes them
// (`StrMut::from_utf8_mut` is the same).
[[nodiscard]] inline Result<StrMut, Utf8Error> from_utf8_mut(Slice<u8> bytes) {
  return StrMut::from_utf8_mut(bytes);
}

} // namespace velk::core::str::converts

namespace velk::core::fmt {

// "invalid utf-8 sequence of {len} bytes from index {valid_up_to}", or
// "incomplete utf-8 byte sequence from index {valid_up_to}".
template <> struct Display<str::Utf8Error> {
  VELK_EXPORT static Result fmt(const str::Utf8Error &e, Formatter &f);
};
// "Utf8Error { valid_up_to: N, error_len: Some(L) }" (or None).
template <> struct Debug<str::Utf8Error> {
  VELK_EXPORT static Result fmt(const str::Utf8Error &e, Formatter &f);
};

} // namespace velk::core::fmt
