// The running process's view of the operating system: the error number of
// the calling thread's last failed call and the C library's text for an
// error number.
#pragma once

#include "alloc/src/string.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"
#include "std/src/io/error/fwd.h"

namespace velk::std::sys::pal::posix::os {

using io::error::RawOsError;

// The calling thread's errno. Read it on the line after the call that
// failed, before any other C-library call can overwrite it.
[[nodiscard]] RawOsError errno_value();

// Room for the C library's text of any error number.
struct ErrorTextBuffer {
  static constexpr usize LEN = 128;
  u8 bytes[LEN];
};

// The C library's text for `code` (the POSIX strerror_r) as it is, in `buf`:
// the bytes before the NUL. Panics with "strerror_r failure" when the C
// library reports failure.
[[nodiscard]] Slice<const u8> error_bytes(RawOsError code,
                                          ErrorTextBuffer &buf);

// The C library's text for `code` (the POSIX strerror_r), with invalid UTF-8
// replaced by U+FFFD. A number the C library does not know still has a text
// ("Unknown error N"). Panics with "strerror_r failure" when the C library
// reports failure.
[[nodiscard]] velk::alloc::string::String error_string(RawOsError code);

} // namespace velk::std::sys::pal::posix::os
