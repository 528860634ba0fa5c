// `Wtf8Buf`, owned and growable WTF-8: text that may hold unpaired
// surrogates, as decoded from arbitrary 16-bit units.
//
//   Wtf8Buf b = Wtf8Buf::from_wide(units);   // pairs become characters
//   auto s = cxx::move(b).into_string();     // Err(b) while a surrogate is in
#pragma once

#include "alloc/src/borrow.h"
#include "alloc/src/string.h"
#include "alloc/src/vec/vec.h"
#include "core/src/char/char.h"
#include "core/src/macros/attributes.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "core/src/str/str.h"
#include "core/src/wtf8.h"

namespace velk::alloc::wtf8 {

using core::wtf8::CodePoint;
using core::wtf8::Wtf8;

class Wtf8Buf {
public:
  static constexpr bool TRIVIALLY_RELOCATABLE = true;

  Wtf8Buf() = default;
  Wtf8Buf(Wtf8Buf &&) noexcept = default;
  Wtf8Buf &operator=(Wtf8Buf &&) noexcept = default;
  Wtf8Buf(const Wtf8Buf &) = delete;
  Wtf8Buf &operator=(const Wtf8Buf &) = delete;

  [[nodiscard]] static Wtf8Buf with_capacity(usize capacity) {
    return Wtf8Buf(vec::Vec<u8>::with_capacity(capacity));
  }
  [[nodiscard]] static Wtf8Buf from_str(Str s) {
    Wtf8Buf b = with_capacity(s.len());
    b.push_str(s);
    return b;
  }
  [[nodiscard]] static Wtf8Buf from_string(string::String &&s) {
    return Wtf8Buf(s.into_bytes());
  }
  // Decodes 16-bit units: valid pairs become characters, unpaired
  // surrogates are kept in their three-byte form.
  [[nodiscard]] VELK_EXPORT static Wtf8Buf from_wide(Slice<const u16> units);

  [[nodiscard]] Wtf8 as_slice() const {
    return Wtf8::from_bytes_unchecked(bytes.as_slice());
  }
  [[nodiscard]] usize len() const { return bytes.len(); }

  void push_str(Str s) { bytes.extend_from_slice(s.as_bytes()); }
  void push_char(Char c) { push(CodePoint::from_char(c)); }
  // Appends a code point; a low surrogate right after a high one combines
  // with it into one four-byte character, so no pair is ever stored.
  VELK_EXPORT void push(CodePoint c);

  // The text as a String when it holds no surrogate; otherwise the buffer
  // itself, unchanged.
  [[nodiscard]] VELK_EXPORT Result<string::String, Wtf8Buf> into_string() &&;
  // The text with every surrogate replaced in place by U+FFFD (both take
  // three bytes).
  [[nodiscard]] VELK_EXPORT string::String into_string_lossy() &&;

private:
  explicit Wtf8Buf(vec::Vec<u8> &&b) : bytes(static_cast<vec::Vec<u8> &&>(b)) {}
  vec::Vec<u8> bytes;
};

// The text itself when it holds no surrogate, otherwise a new string with
// each surrogate as U+FFFD.
[[nodiscard]] VELK_EXPORT borrow::CowStr to_string_lossy(Wtf8 s);

} // namespace velk::alloc::wtf8
