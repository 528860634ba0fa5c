// `ThreadNameString`: a thread's name as an owned C string that is also
// valid UTF-8, ready to be handed to the C library.
//
//   ThreadNameString n = ThreadNameString::from(String::from("worker"));
//   n.as_str();   // "worker"
//   n.as_c_str(); // the 7 bytes "worker\0"
#pragma once

#include "alloc/src/ffi/c_str.h"
#include "alloc/src/string.h"
#include "core/src/ffi/c_str.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"
#include "core/src/str/str.h"

namespace velk::std::thread {

// A CString whose bytes came from a String, so that the name reads back as
// text without being validated again.
class ThreadNameString {
public:
  // Takes over the bytes of `name` and appends the NUL. Panics with "thread
  // name may not contain interior null bytes: " and the debug form of the
  // NUL error, "NulError(<position>, [<byte>, ...])", when `name` contains
  // a NUL byte.
  [[nodiscard]] static ThreadNameString from(String name);

  ThreadNameString(ThreadNameString &&) noexcept = default;
  ThreadNameString &operator=(ThreadNameString &&) noexcept = default;

  // The name without its NUL.
  [[nodiscard]] Str as_str() const {
    return Str::from_utf8_unchecked(inner.as_bytes());
  }
  // The name as a C string.
  [[nodiscard]] CStr as_c_str() const { return inner.as_c_str(); }

private:
  explicit ThreadNameString(CString &&name)
      : inner(static_cast<CString &&>(name)) {}

  CString inner;
};

static_assert(sizeof(ThreadNameString) == 2 * sizeof(usize));

} // namespace velk::std::thread
