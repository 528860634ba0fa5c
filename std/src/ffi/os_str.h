// `OsStr` and `OsString`: strings as the operating system hands them over,
// bytes that need not be UTF-8. An OsStr is a view, an OsString owns and
// grows its bytes; converting to text is checked or lossy, never implied.
//
//   OsStr name("report.txt");                 // a literal, no copy
//   OsStr raw = OsStr::from_bytes(bytes);     // any bytes, no copy
//   Result<Str, Utf8Error> text = name.to_str();
//   velk::format<"{}">(raw.display());        // invalid sequences as U+FFFD
//   OsString s = OsString::from("a");
//   velk::write<"-{}">(s, 7);                 // "a-7": an OsString is a sink
#pragma once

#include "alloc/src/borrow.h"
#include "alloc/src/boxed.h"
#include "alloc/src/string.h"
#include "alloc/src/vec/vec.h"
#include "core/src/cxx/compare.h"
#include "core/src/cxx/concepts.h"
#include "core/src/fmt/rt.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "core/src/str/error.h"
#include "core/src/str/str.h"
#include "std/src/sys/os_str/bytes.h"

namespace velk::std::ffi {

class OsString;

namespace detail {
// Anything that shows its characters through data() and size(), as
// std::string_view and std::string do.
template <class S>
concept CharRange = requires(const S &s) {
  { s.data() } -> cxx::convertible_to<const char *>;
  { s.size() } -> cxx::convertible_to<usize>;
};
} // namespace detail

class OsStr {
public:
  constexpr OsStr() = default;
  // A string literal, without its terminating NUL.
  template <usize N>
  OsStr(const char (&literal)[N])
      : inner(
            sys::os_str::bytes::Slice::from_bytes(core::slice::Slice<const u8>(
                reinterpret_cast<const u8 *>(literal), N - 1))) {}
  template <detail::CharRange S>
  OsStr(const S &s)
      : inner(
            sys::os_str::bytes::Slice::from_bytes(core::slice::Slice<const u8>(
                reinterpret_cast<const u8 *>(s.data()), s.size()))) {}
  OsStr(Str s) : inner(sys::os_str::bytes::Slice::from_bytes(s.as_bytes())) {}
  constexpr OsStr(sys::os_str::bytes::Slice s) : inner(s) {}

  [[nodiscard]] static constexpr OsStr
  from_bytes(core::slice::Slice<const u8> b) {
    return OsStr(sys::os_str::bytes::Slice::from_bytes(b));
  }
  [[nodiscard]] static OsStr from_raw(const char *p, usize n) {
    return from_bytes(
        core::slice::Slice<const u8>(reinterpret_cast<const u8 *>(p), n));
  }

  [[nodiscard]] constexpr core::slice::Slice<const u8> as_bytes() const {
    return inner.as_bytes();
  }
  [[nodiscard]] constexpr core::slice::Slice<const u8>
  as_encoded_bytes() const {
    return inner.as_bytes();
  }
  [[nodiscard]] constexpr const sys::os_str::bytes::Slice &as_inner() const {
    return inner;
  }
  [[nodiscard]] constexpr usize len() const { return inner.len(); }
  [[nodiscard]] constexpr bool is_empty() const { return inner.is_empty(); }

  // The bytes as text when they are valid UTF-8.
  [[nodiscard]] core::result::Result<Str, core::str::Utf8Error> to_str() const {
    return Str::from_utf8(inner.as_bytes());
  }
  // The bytes as text, borrowed when valid, else a copy with each invalid
  // sequence as U+FFFD.
  [[nodiscard]] velk::alloc::borrow::CowStr to_string_lossy() const {
    return velk::alloc::string::String::from_utf8_lossy(inner.as_bytes());
  }
  [[nodiscard]] VELK_EXPORT OsString to_os_string() const;
  [[nodiscard]] VELK_EXPORT OsString to_ascii_lowercase() const;
  [[nodiscard]] VELK_EXPORT OsString to_ascii_uppercase() const;
  [[nodiscard]] VELK_EXPORT bool eq_ignore_ascii_case(OsStr other) const;

  // Renders lossily through Display (the view itself also does).
  [[nodiscard]] constexpr const sys::os_str::bytes::Slice &display() const {
    return inner;
  }

  // See sys::os_str::bytes::Slice::check_public_boundary.
  void check_public_boundary(usize index) const {
    inner.check_public_boundary(index);
  }

  friend bool operator==(OsStr a, OsStr b) {
    return a.as_bytes().len() == b.as_bytes().len() &&
           (a.len() == 0 ||
            __builtin_memcmp(a.as_bytes().as_ptr(), b.as_bytes().as_ptr(),
                             a.len()) == 0);
  }

  // A value equal OS strings share.
  [[nodiscard]] VELK_EXPORT u64 hash() const;

private:
  sys::os_str::bytes::Slice inner;
};

// Bytewise, a prefix before the longer string.
VELK_EXPORT cxx::strong_ordering operator<=>(OsStr a, OsStr b);

// An OsStr in a block of its own, as `into_boxed_os_str` gives it.
class BoxedOsStr {
public:
  explicit BoxedOsStr(velk::alloc::boxed::Box<u8[]> &&b)
      : bytes(static_cast<velk::alloc::boxed::Box<u8[]> &&>(b)) {}
  [[nodiscard]] OsStr as_os_str() const {
    return OsStr::from_bytes(
        core::slice::Slice<const u8>(bytes.as_ptr(), bytes.len()));
  }
  [[nodiscard]] VELK_EXPORT OsString into_os_string() &&;

private:
  velk::alloc::boxed::Box<u8[]> bytes;
};

class OsString {
public:
  static constexpr bool TRIVIALLY_RELOCATABLE = true;

  OsString() = default;
  OsString(OsString &&) noexcept = default;
  OsString &operator=(OsString &&) noexcept = default;
  OsString(const OsString &) = delete;
  OsString &operator=(const OsString &) = delete;

  [[nodiscard]] static OsString with_capacity(usize capacity) {
    return OsString(velk::alloc::vec::Vec<u8>::with_capacity(capacity));
  }
  [[nodiscard]] static OsString from(OsStr s) {
    return OsString(velk::alloc::vec::Vec<u8>::from_slice(s.as_bytes()));
  }
  [[nodiscard]] static OsString from_string(velk::alloc::string::String &&s) {
    return OsString(s.into_bytes());
  }
  [[nodiscard]] static OsString from_vec(velk::alloc::vec::Vec<u8> &&v) {
    return OsString(static_cast<velk::alloc::vec::Vec<u8> &&>(v));
  }
  [[nodiscard]] OsString clone() const { return from(as_os_str()); }

  [[nodiscard]] OsStr as_os_str() const { return OsStr(inner.as_slice()); }
  operator OsStr() const { return as_os_str(); }
  [[nodiscard]] core::slice::Slice<const u8> as_bytes() const {
    return inner.as_vec().as_slice();
  }
  [[nodiscard]] usize len() const { return inner.as_vec().len(); }
  [[nodiscard]] bool is_empty() const { return inner.as_vec().is_empty(); }
  [[nodiscard]] usize capacity() const { return inner.as_vec().capacity(); }
  [[nodiscard]] velk::alloc::vec::Vec<u8> &as_mut_vec() {
    return inner.as_mut_vec();
  }

  // Appends `s`, which may view this string's own bytes.
  void push(OsStr s) { inner.as_mut_vec().extend_from_slice(s.as_bytes()); }
  void clear() { inner.as_mut_vec().clear(); }
  void reserve(usize additional) { inner.as_mut_vec().reserve(additional); }
  void reserve_exact(usize additional) {
    inner.as_mut_vec().reserve_exact(additional);
  }
  void shrink_to_fit() { inner.as_mut_vec().shrink_to_fit(); }
  // Cuts the string to `len` bytes; the cut is checked with the OsStr
  // boundary rule (see OsStr::check_public_boundary).
  void truncate(usize len) {
    as_os_str().check_public_boundary(len);
    inner.as_mut_vec().truncate(len);
  }
  VELK_EXPORT void make_ascii_lowercase();
  VELK_EXPORT void make_ascii_uppercase();

  // The text when it is valid UTF-8, else this string unchanged.
  [[nodiscard]] VELK_EXPORT
      core::result::Result<velk::alloc::string::String, OsString>
      into_string() &&;
  [[nodiscard]] velk::alloc::vec::Vec<u8> into_vec() && {
    return static_cast<sys::os_str::bytes::Buf &&>(inner).into_vec();
  }
  [[nodiscard]] velk::alloc::vec::Vec<u8> into_encoded_bytes() && {
    return static_cast<OsString &&>(*this).into_vec();
  }
  [[nodiscard]] VELK_EXPORT BoxedOsStr into_boxed_os_str() &&;

  // The text-writing interface: formatted output appends its bytes.
  core::fmt::Result write_str(Str s) {
    inner.as_mut_vec().extend_from_slice(s.as_bytes());
    return Ok();
  }

  friend bool operator==(const OsString &a, const OsString &b) {
    return a.as_os_str() == b.as_os_str();
  }
  friend bool operator==(const OsString &a, OsStr b) {
    return a.as_os_str() == b;
  }

private:
  explicit OsString(velk::alloc::vec::Vec<u8> &&v)
      : inner(static_cast<velk::alloc::vec::Vec<u8> &&>(v)) {}
  sys::os_str::bytes::Buf inner;
};

} // namespace velk::std::ffi

namespace velk::core::fmt {

template <> struct Display<std::ffi::OsStr> {
  static Result fmt(const std::ffi::OsStr &s, Formatter &f) {
    return Display<std::sys::os_str::bytes::Slice>::fmt(s.as_inner(), f);
  }
};
template <> struct Debug<std::ffi::OsStr> {
  static Result fmt(const std::ffi::OsStr &s, Formatter &f) {
    return Debug<std::sys::os_str::bytes::Slice>::fmt(s.as_inner(), f);
  }
};
template <> struct Display<std::ffi::OsString> {
  static Result fmt(const std::ffi::OsString &s, Formatter &f) {
    return Display<std::ffi::OsStr>::fmt(s.as_os_str(), f);
  }
};
template <> struct Debug<std::ffi::OsString> {
  static Result fmt(const std::ffi::OsString &s, Formatter &f) {
    return Debug<std::ffi::OsStr>::fmt(s.as_os_str(), f);
  }
};

} // namespace velk::core::fmt
