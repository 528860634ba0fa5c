// The current directory of the process, as the kernel reports it.
#pragma once

#include "alloc/src/vec/vec.h"
#include "core/src/primitive.h"
#include "std/src/io/error.h"

namespace velk::std::sys::env::posix {

// `getcwd` into a buffer of 512 bytes, doubled while the call answers
// ERANGE; the bytes without the terminating NUL.
[[nodiscard]] io::Result<velk::alloc::vec::Vec<u8>> current_dir();

} // namespace velk::std::sys::env::posix
