// `String`, owned and growable UTF-8 text on the heap.
//
//   String s = String::from("hello");
//   s.push_str(", world");
//   s.push(U'!');
//   Str view = s.as_str(); // "hello, world!"
//
// The bytes live in a Vec<u8> and grow by its policy (first allocation 8
// bytes, then doubling). Every operation keeps the contents valid UTF-8.
// Bytes cannot throw, so every operation either completes or, out of
// memory, goes to the out-of-memory handler with the string unchanged (the
// try_ forms report it instead). A String is trivially relocatable: a
// vector of strings grows by moving their bytes.
#pragma once

#include "alloc/src/alloc/alloc_error.h"
#include "alloc/src/vec/vec.h"
#include "core/src/char/char.h"
#include "core/src/cxx/compare.h"
#include "core/src/cxx/utility.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/text.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "core/src/str/error.h"
#include "core/src/str/str.h"

namespace velk::alloc::borrow {
class CowStr;
} // namespace velk::alloc::borrow

namespace velk::alloc::string {

using alloc::TryReserveError;
using core::str::Utf8Error;

class String;

// The failure of String::from_utf8: the rejected bytes, returned to the
// caller, and where they stopped being UTF-8.
class FromUtf8Error {
public:
  FromUtf8Error(vec::Vec<u8> &&b, Utf8Error e)
      : bytes(static_cast<vec::Vec<u8> &&>(b)), error(e) {}

  [[nodiscard]] Slice<const u8> as_bytes() const { return bytes.as_slice(); }
  [[nodiscard]] vec::Vec<u8> into_bytes() && {
    return static_cast<vec::Vec<u8> &&>(bytes);
  }
  [[nodiscard]] Utf8Error utf8_error() const { return error; }
  // The bytes with every invalid sequence replaced by U+FFFD.
  [[nodiscard]] VELK_EXPORT String into_utf8_lossy() &&;

private:
  vec::Vec<u8> bytes;
  Utf8Error error;
};

// The failure of the UTF-16 conversions: a lone surrogate, or an odd number
// of bytes.
struct FromUtf16Error {
  friend constexpr bool operator==(FromUtf16Error, FromUtf16Error) {
    return true;
  }
};

class String {
public:
  // The bytes are owned through a pointer: moving them moves the string.
  static constexpr bool TRIVIALLY_RELOCATABLE = true;

  // The empty string; allocates nothing.
  String() = default;
  String(String &&) noexcept = default;
  String &operator=(String &&) noexcept = default;
  // Copies are explicit: see clone().
  String(const String &) = delete;
  String &operator=(const String &) = delete;
  ~String() = default;

  // An empty string with room for exactly `capacity` bytes.
  [[nodiscard]] static String with_capacity(usize capacity) {
    return String(vec::Vec<u8>::with_capacity(capacity));
  }
  [[nodiscard]] static Result<String, TryReserveError>
  try_with_capacity(usize capacity);
  // A copy of `text`, in a block of exactly its length.
  [[nodiscard]] VELK_EXPORT static String from(Str text);
  // Takes `bytes` as the contents; the caller guarantees valid UTF-8.
  [[nodiscard]] static String from_utf8_unchecked(vec::Vec<u8> &&bytes) {
    return String(static_cast<vec::Vec<u8> &&>(bytes));
  }

  // Takes `bytes` when they are valid UTF-8; otherwise returns them inside
  // the error.
  [[nodiscard]] VELK_EXPORT static Result<String, FromUtf8Error>
  from_utf8(vec::Vec<u8> &&bytes);
  // `bytes` as text with every maximal invalid sequence replaced by one
  // U+FFFD: borrowed, with no allocation, when they are valid; otherwise a
  // new string with capacity bytes.len().
  [[nodiscard]] VELK_EXPORT static borrow::CowStr
  from_utf8_lossy(Slice<const u8> bytes);
  // The same from an owned buffer, which is reused when valid.
  [[nodiscard]] VELK_EXPORT static String
  from_utf8_lossy_owned(vec::Vec<u8> &&bytes);
  // Decodes UTF-16 units (native order, or little- or big-endian bytes);
  // fails on a lone surrogate and, for bytes, on an odd byte count.
  [[nodiscard]] VELK_EXPORT static Result<String, FromUtf16Error>
  from_utf16(Slice<const u16> units);
  [[nodiscard]] VELK_EXPORT static Result<String, FromUtf16Error>
  from_utf16le(Slice<const u8> bytes);
  [[nodiscard]] VELK_EXPORT static Result<String, FromUtf16Error>
  from_utf16be(Slice<const u8> bytes);
  // The same, each lone surrogate and a trailing odd byte becoming U+FFFD.
  [[nodiscard]] VELK_EXPORT static String
  from_utf16_lossy(Slice<const u16> units);
  [[nodiscard]] VELK_EXPORT static String
  from_utf16le_lossy(Slice<const u8> bytes);
  [[nodiscard]] VELK_EXPORT static String
  from_utf16be_lossy(Slice<const u8> bytes);

  [[nodiscard]] String clone() const { return from(as_str()); }

  [[nodiscard]] Str as_str() const {
    return Str::from_utf8_unchecked(vec.as_slice());
  }
  [[nodiscard]] Slice<const u8> as_bytes() const { return vec.as_slice(); }
  [[nodiscard]] const u8 *as_ptr() const { return vec.as_ptr(); }
  // The byte length.
  [[nodiscard]] usize len() const { return vec.len(); }
  [[nodiscard]] bool is_empty() const { return vec.is_empty(); }
  [[nodiscard]] usize capacity() const { return vec.capacity(); }

  // Appends `text`.
  void push_str(Str text) { vec.extend_from_slice(text.as_bytes()); }
  // Appends the UTF-8 encoding of `c`. Panics with "`String::push` of a
  // value that is not a Unicode scalar value" when c is above U+10FFFF or a
  // surrogate.
  VELK_EXPORT void push(Char c);
  // Removes and returns the last character.
  [[nodiscard]] VELK_EXPORT Option<Char> pop();

  // Shortens the string to `new_len` bytes; does nothing when new_len >=
  // len(). Panics with "assertion failed: self.is_char_boundary(new_len)"
  // when new_len falls inside a character.
  VELK_EXPORT void
  truncate(usize new_len,
           const core::panic::Location &loc = core::panic::Location::caller());
  void clear() { vec.clear(); }

  // Whether byte offset `index` starts a character (or is the end).
  [[nodiscard]] bool is_char_boundary(usize index) const {
    return as_str().is_char_boundary(index);
  }

  // Capacity management, as for Vec<u8>.
  void reserve(usize additional) { vec.reserve(additional); }
  void reserve_exact(usize additional) { vec.reserve_exact(additional); }
  [[nodiscard]] Result<Unit, TryReserveError> try_reserve(usize additional) {
    return vec.try_reserve(additional);
  }
  [[nodiscard]] Result<Unit, TryReserveError>
  try_reserve_exact(usize additional) {
    return vec.try_reserve_exact(additional);
  }
  void shrink_to_fit() { vec.shrink_to_fit(); }

  // The bytes, leaving this string empty.
  [[nodiscard]] vec::Vec<u8> into_bytes() {
    return static_cast<vec::Vec<u8> &&>(vec);
  }
  // The byte vector itself; the caller keeps the contents valid UTF-8.
  [[nodiscard]] vec::Vec<u8> &as_mut_vec() { return vec; }

  friend bool operator==(const String &a, const String &b) {
    return a.as_str() == b.as_str();
  }
  friend bool operator==(const String &a, Str b) { return a.as_str() == b; }
  // Bytewise, then by length, as Str orders.
  friend cxx::strong_ordering operator<=>(const String &a, const String &b) {
    return a.as_str() <=> b.as_str();
  }
  friend cxx::strong_ordering operator<=>(const String &a, Str b) {
    return a.as_str() <=> b;
  }

private:
  explicit String(vec::Vec<u8> &&bytes)
      : vec(static_cast<vec::Vec<u8> &&>(bytes)) {}

  vec::Vec<u8> vec;
};

inline Result<String, TryReserveError>
String::try_with_capacity(usize capacity) {
  auto r = vec::Vec<u8>::try_with_capacity(capacity);
  if (r.is_err())
    return Err(cxx::move(r).take_error());
  return Ok(String(cxx::move(r).take_value()));
}

} // namespace velk::alloc::string

namespace velk::core::fmt {
// The text, padded and truncated like a string view.
template <> struct Display<alloc::string::String> {
  static Result fmt(const alloc::string::String &s, Formatter &f) {
    return f.pad(s.as_str());
  }
};
// The text as a quoted, escaped string view.
template <> struct Debug<alloc::string::String> {
  static Result fmt(const alloc::string::String &s, Formatter &f) {
    return Debug<Str>::fmt(s.as_str(), f);
  }
};
} // namespace velk::core::fmt

namespace velk::core::fmt {

// The Utf8Error's text.
template <> struct Display<alloc::string::FromUtf8Error> {
  VELK_EXPORT static Result fmt(const alloc::string::FromUtf8Error &e,
                                Formatter &f);
};
// "invalid utf-16: lone surrogate found".
template <> struct Display<alloc::string::FromUtf16Error> {
  VELK_EXPORT static Result fmt(const alloc::string::FromUtf16Error &e,
                                Formatter &f);
};

} // namespace velk::core::fmt

namespace velk {
using alloc::string::String;
} // namespace velk
