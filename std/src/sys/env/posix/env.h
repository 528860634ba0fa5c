// The environment of the process, read and changed under one process-wide
// reader-writer lock, so that a thread setting a variable through this
// library never races one reading through it. Values are copied while the
// lock is held: no pointer into the C library's environment leaves it.
//
//   Option<Vec<u8>> v = posix::getenv_bytes("HOME");
//   u8 small[8];
//   Option<usize> n = posix::getenv_into("VELK_BACKTRACE", Slice<u8>(small,
//   8)); io::Result<Unit> r = posix::setenv("NAME", "value");
//
// Code that calls the C library's environment functions directly is not
// covered by the lock.
#pragma once

#include "alloc/src/vec/vec.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"
#include "std/src/io/error.h"

namespace velk::std::sys::env::posix {

// A copy of the value of `name` (NUL-terminated), or None when it is unset.
// Takes the lock for reading.
[[nodiscard]] Option<alloc::vec::Vec<u8>> getenv_bytes(const char *name);

// The length of the value of `name`, or None when it is unset; the first
// min(length, buf.len()) bytes are copied into `buf`. Does not allocate
// (for the panic path). Takes the lock for reading.
[[nodiscard]] Option<usize> getenv_into(const char *name, Slice<u8> buf);

// `setenv(name, value, 1)` under the lock taken for writing.
[[nodiscard]] io::Result<Unit> setenv(const char *name, const char *value);
// `unsetenv(name)` under the lock taken for writing.
[[nodiscard]] io::Result<Unit> unsetenv(const char *name);

} // namespace velk::std::sys::env::posix
