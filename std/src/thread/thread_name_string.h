// `ThreadNameString`: a thread's name as owned, NUL-terminated bytes, ready
// to be handed to the C library.
//
//   ThreadNameString n = ThreadNameString::from(String::from("worker"));
//   n.as_str();            // "worker"
//   n.as_bytes_with_nul(); // the 7 bytes "worker\0"
#pragma once

#include "alloc/src/boxed.h"
#include "alloc/src/string.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"
#include "core/src/str/str.h"

namespace velk::std::thread {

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
    return Str::from_utf8_unchecked(
        Slice<const u8>(bytes.as_ptr(), bytes.len() - 1));
  }
  // The name followed by its NUL; the length counts the NUL.
  [[nodiscard]] Slice<const u8> as_bytes_with_nul() const {
    return Slice<const u8>(bytes.as_ptr(), bytes.len());
  }

private:
  explicit ThreadNameString(Box<u8[]> &&with_nul)
      : bytes(static_cast<Box<u8[]> &&>(with_nul)) {}

  Box<u8[]> bytes;
};

static_assert(sizeof(ThreadNameString) == 2 * sizeof(usize));

} // namespace velk::std::thread
