// `Str`, a borrowed view of UTF-8 bytes: a pointer and a byte length.
//
//   constexpr Str greeting = "hello";
//   greeting.len();           // 5
//   greeting == Str("hello"); // true
//   Str arg(argv[1]);         // from a pointer: explicit, never null
//   Str::from_utf8(bytes);    // Ok(view) or Err(Utf8Error): checked
//   StrMut::from_utf8_mut(buf).value_ref().make_ascii_uppercase();
//   greeting.slice(1, 3);     // "el"; panics off a character boundary
#pragma once

#include "core/src/char/char.h"
#include "core/src/cxx/bit.h"
#include "core/src/cxx/compare.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/macros/hardened.h"
#include "core/src/option.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "core/src/str/error.h"
#include "core/src/str/validations.h"

namespace velk::core::str {

// Panics with "`Str` built from a null pointer"; the out-of-line slow path of
// Str's pointer constructor.
[[noreturn]] VELK_EXPORT void from_null_failed(const panic::Location &location);

class Str;

// Panics for the range [begin, end) of `s` that is out of bounds, reversed
// or off a character boundary, with the message that says which (the text
// shown cut at 256 bytes and marked "[...]").
[[noreturn]] VELK_EXPORT void
slice_error_fail(Str s, usize begin, usize end,
                 const panic::Location &location = panic::Location::caller());

namespace traits {
// Panics with "attempted to index str up to maximum usize".
[[noreturn]] VELK_EXPORT void str_index_overflow_fail(
    const panic::Location &location = panic::Location::caller());
} // namespace traits

// The characters of valid UTF-8 text, from either end.
class Chars {
public:
  constexpr Chars(const u8 *begin, const u8 *end) : it{begin, end} {}
  constexpr Option<Char> next() {
    Option<u32> v = validations::next_code_point(it);
    if (v.is_none())
      return None;
    return Some(char_::from_u32_unchecked(*v));
  }
  constexpr Option<Char> next_back() {
    Option<u32> v = validations::next_code_point_reverse(it);
    if (v.is_none())
      return None;
    return Some(char_::from_u32_unchecked(*v));
  }
  // The number of characters left, without consuming them: word at a time
  // from 32 bytes on.
  [[nodiscard]] VELK_EXPORT usize count() const;
  // The bytes not yet consumed.
  [[nodiscard]] constexpr Slice<const u8> rest() const {
    return Slice<const u8>(it.ptr, static_cast<usize>(it.end - it.ptr));
  }

private:
  validations::ByteIter it;
};

// Borrowed UTF-8 text. The bytes are valid UTF-8 unless made by
// `from_utf8_unchecked` from bytes that are not; nothing here checks.
// Layout: pointer, then length (the record compiled code passes around).
class Str {
public:
  constexpr Str() : ptr(""), length(0) {}
  // From a string literal, implicitly: the bytes before its terminator (the
  // first NUL), or the whole array when it holds no NUL.
  template <usize N>
  constexpr Str(const char (&s)[N]) // NOLINT: implicit from literals by design
      : ptr(s), length(array_len(s, N)) {}
  // From a NUL-terminated string behind a pointer, explicitly. Panics with
  // "`Str` built from a null pointer" when s is null.
  // (A template, so that an array, even spelled `Str(array)`, takes the
  // array constructor and never reads past its end.)
  template <class P>
  requires(cxx::is_same_v<P, const char *> ||
           cxx::is_same_v<
               P, char *>) explicit constexpr Str(P s,
                                                  const panic::Location &loc =
                                                      panic::Location::caller())
      : ptr(s), length(checked_strlen(s, loc)) {}
  // A null pointer constant is never a string.
  Str(decltype(nullptr)) = delete;
  constexpr Str(const char *s, usize len) : ptr(s), length(len) {}

  // The bytes as text; the caller guarantees they are valid UTF-8.
  static constexpr Str from_utf8_unchecked(slice::Slice<const u8> bytes) {
    return Str(cxx::bit_cast<const char *>(bytes.as_ptr()), bytes.len());
  }
  // The bytes as text when they are valid UTF-8, otherwise where and how
  // they are not.
  [[nodiscard]] static Result<Str, Utf8Error>
  from_utf8(slice::Slice<const u8> bytes) {
    Result<Unit, Utf8Error> r = validations::run_utf8_validation(bytes);
    if (r.is_err())
      return Err(r.error_ref());
    return Ok(from_utf8_unchecked(bytes));
  }

  [[nodiscard]] constexpr const char *as_ptr() const { return ptr; }
  [[nodiscard]] constexpr usize len() const { return length; }
  [[nodiscard]] constexpr bool is_empty() const { return length == 0; }
  [[nodiscard]] slice::Slice<const u8> as_bytes() const {
    return slice::Slice<const u8>(cxx::bit_cast<const u8 *>(ptr), length);
  }
  // The byte at `i`; the caller guarantees i < len().
  [[nodiscard]] constexpr u8 byte(usize i) const {
    return static_cast<u8>(ptr[i]);
  }

  // The bytes [start, end); the caller guarantees start <= end <= len() on
  // character boundaries. The checked tier panics with "unsafe precondition
  // violated: `Str::substr_unchecked` range out of bounds or inside a
  // character" when they are not.
  [[nodiscard]] constexpr Str substr_unchecked(
      usize start, usize end,
      const panic::Location &loc = panic::Location::caller()) const {
    VELK_HARDENED_CHECK(start <= end && end <= length &&
                            is_char_boundary(start) && is_char_boundary(end),
                        "`Str::substr_unchecked` range out of bounds or inside "
                        "a character",
                        loc);
    return Str(ptr + start, end - start);
  }

  // Whether byte offset `index` starts a character or is the end.
  [[nodiscard]] constexpr bool is_char_boundary(usize index) const {
    if (index == 0)
      return true;
    if (index >= length)
      return index == length;
    return !validations::is_continuation_byte(byte(index));
  }
  // The bytes [begin, end). Panics (slice_error_fail) when the range is out
  // of bounds, reversed or not on character boundaries.
  [[nodiscard]] constexpr Str
  slice(usize begin, usize end,
        const panic::Location &loc = panic::Location::caller()) const {
    if (begin > end || !is_char_boundary(begin) || !is_char_boundary(end))
      slice_error_fail(*this, begin, end, loc);
    return Str(ptr + begin, end - begin);
  }
  [[nodiscard]] constexpr Chars chars() const {
    const u8 *p = cxx::bit_cast<const u8 *>(ptr);
    return Chars(p, p + length);
  }

  [[nodiscard]] constexpr bool starts_with(Str prefix) const {
    return prefix.length <= length &&
           bytes_equal(ptr, prefix.ptr, prefix.length);
  }
  [[nodiscard]] constexpr bool ends_with(Str suffix) const {
    return suffix.length <= length &&
           bytes_equal(ptr + (length - suffix.length), suffix.ptr,
                       suffix.length);
  }

  friend constexpr bool operator==(Str a, Str b) {
    return a.length == b.length && bytes_equal(a.ptr, b.ptr, a.length);
  }
  // Byte-wise order; a prefix orders before its extensions.
  friend constexpr cxx::strong_ordering operator<=>(Str a, Str b) {
    usize n = a.length < b.length ? a.length : b.length;
    for (usize i = 0; i < n; ++i) {
      u8 x = a.byte(i), y = b.byte(i);
      if (x != y)
        return x <=> y;
    }
    return a.length <=> b.length;
  }

private:
  // A loop rather than strlen: core calls no C library function, and the
  // compiler folds it for a literal.
  static constexpr usize array_len(const char *s, usize n) {
    usize len = 0;
    while (len < n && s[len] != '\0')
      ++len;
    return len;
  }
  static constexpr usize checked_strlen(const char *s,
                                        const panic::Location &loc) {
    if (s == nullptr)
      from_null_failed(loc);
    return __builtin_strlen(s);
  }
  static constexpr bool bytes_equal(const char *a, const char *b, usize n) {
    if (cxx::is_constant_evaluated()) {
      for (usize i = 0; i < n; ++i)
        if (a[i] != b[i])
          return false;
      return true;
    }
    return n == 0 || __builtin_memcmp(a, b, n) == 0;
  }

  const char *ptr;
  usize length;
};

static_assert(sizeof(Str) == 2 * sizeof(usize));

// Borrowed UTF-8 text that may be changed in place, by operations that keep
// it valid UTF-8; it converts to Str like a mutable slice to a shared one.
// As for a slice, the view's own constness does not reach the text.
// Layout: pointer, then length, as Str.
class StrMut {
public:
  static constexpr StrMut from_utf8_unchecked_mut(slice::Slice<u8> bytes) {
    return StrMut(cxx::bit_cast<char *>(bytes.as_ptr()), bytes.len());
  }
  // The bytes as changeable text when they are valid UTF-8, otherwise where
  // and how they are not.
  [[nodiscard]] static Result<StrMut, Utf8Error>
  from_utf8_mut(slice::Slice<u8> bytes) {
    Result<Unit, Utf8Error> r = validations::run_utf8_validation(bytes);
    if (r.is_err())
      return Err(r.error_ref());
    return Ok(from_utf8_unchecked_mut(bytes));
  }

  [[nodiscard]] constexpr char *as_mut_ptr() const { return ptr; }
  [[nodiscard]] constexpr usize len() const { return length; }
  [[nodiscard]] constexpr bool is_empty() const { return length == 0; }
  [[nodiscard]] constexpr Str as_str() const { return Str(ptr, length); }
  // NOLINTNEXTLINE: implicit, as a mutable view converts to a shared one.
  constexpr operator Str() const { return as_str(); }

  // Turns a-z into A-Z (A-Z into a-z), leaving every other byte as it is;
  // a byte of a multi-byte character is never an ASCII letter.
  constexpr void make_ascii_uppercase() const { flip_ascii_case('a', 'z'); }
  constexpr void make_ascii_lowercase() const { flip_ascii_case('A', 'Z'); }

private:
  constexpr StrMut(char *s, usize len) : ptr(s), length(len) {}

  constexpr void flip_ascii_case(char first, char last) const {
    for (usize i = 0; i < length; ++i)
      if (ptr[i] >= first && ptr[i] <= last)
        ptr[i] = static_cast<char>(ptr[i] ^ 0x20);
  }

  char *ptr;
  usize length;
};

static_assert(sizeof(StrMut) == 2 * sizeof(usize));

} // namespace velk::core::str

namespace velk {
using core::str::Str;
using core::str::StrMut;
} // namespace velk
