// The platform form of OS strings: arbitrary bytes. `Slice` is a view of
// them, `Buf` an owned, growable vector of them; nothing here checks or
// converts an encoding.
//
//   bytes::Slice s = bytes::Slice::from_bytes(raw);
//   velk::format<"{}">(s);    // lossy: each invalid sequence as U+FFFD
//   velk::format<"{:?}">(s);  // "f\xFFo"
#pragma once

#include "alloc/src/vec/vec.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"

namespace velk::std::sys::os_str::bytes {

using Bytes = core::slice::Slice<const u8>;

class Slice {
public:
  constexpr Slice() = default;
  [[nodiscard]] static constexpr Slice from_bytes(Bytes b) { return Slice(b); }

  [[nodiscard]] constexpr Bytes as_bytes() const { return inner; }
  [[nodiscard]] constexpr usize len() const { return inner.len(); }
  [[nodiscard]] constexpr bool is_empty() const { return inner.is_empty(); }

  // Panics with "byte index {index} is not an OsStr boundary" unless
  // `index` is 0 or the length, touches an ASCII byte, starts a complete
  // UTF-8 character or ends one of 2 to 4 bytes; with "mid > len" when it
  // lies beyond the end.
  VELK_EXPORT void check_public_boundary(usize index) const;

private:
  explicit constexpr Slice(Bytes b) : inner(b) {}
  Bytes inner;
};

class Buf {
public:
  static constexpr bool TRIVIALLY_RELOCATABLE = true;

  Buf() = default;
  explicit Buf(velk::alloc::vec::Vec<u8> &&v)
      : inner(static_cast<velk::alloc::vec::Vec<u8> &&>(v)) {}
  Buf(Buf &&) noexcept = default;
  Buf &operator=(Buf &&) noexcept = default;
  Buf(const Buf &) = delete;
  Buf &operator=(const Buf &) = delete;

  [[nodiscard]] Slice as_slice() const {
    return Slice::from_bytes(inner.as_slice());
  }
  [[nodiscard]] velk::alloc::vec::Vec<u8> &as_mut_vec() { return inner; }
  [[nodiscard]] const velk::alloc::vec::Vec<u8> &as_vec() const {
    return inner;
  }
  [[nodiscard]] velk::alloc::vec::Vec<u8> into_vec() && {
    return static_cast<velk::alloc::vec::Vec<u8> &&>(inner);
  }

private:
  velk::alloc::vec::Vec<u8> inner;
};

} // namespace velk::std::sys::os_str::bytes

namespace velk::core::fmt {

// Lossy UTF-8: each valid run as is, each invalid sequence as one U+FFFD;
// width and fill apply to the last valid run alone (to "" when empty).
template <> struct Display<std::sys::os_str::bytes::Slice> {
  VELK_EXPORT static Result fmt(const std::sys::os_str::bytes::Slice &s,
                                Formatter &f);
};
// Quoted and escaped; invalid bytes as "\xHH".
template <> struct Debug<std::sys::os_str::bytes::Slice> {
  VELK_EXPORT static Result fmt(const std::sys::os_str::bytes::Slice &s,
                                Formatter &f);
};
template <> struct Display<std::sys::os_str::bytes::Buf> {
  static Result fmt(const std::sys::os_str::bytes::Buf &b, Formatter &f) {
    return Display<std::sys::os_str::bytes::Slice>::fmt(b.as_slice(), f);
  }
};
template <> struct Debug<std::sys::os_str::bytes::Buf> {
  static Result fmt(const std::sys::os_str::bytes::Buf &b, Formatter &f) {
    return Debug<std::sys::os_str::bytes::Slice>::fmt(b.as_slice(), f);
  }
};

} // namespace velk::core::fmt
