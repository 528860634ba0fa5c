// The random-bytes system call, one typed wrapper.
//
//   io::Result<usize> n = sc::getrandom(buf, len, sc::GRND_INSECURE_FLAG);
#pragma once

#include "core/src/primitive.h"
#include "std/src/io/error.h"

namespace velk::std::sys::syscall::posix {

// The kernel's flag values (<sys/random.h> is not included by headers).
inline constexpr u32 GRND_BLOCKING_FLAG = 0;
inline constexpr u32 GRND_NONBLOCK_FLAG = 1;
inline constexpr u32 GRND_INSECURE_FLAG = 4;

// `getrandom(buf, len, flags)`: the count filled. The C library's function
// when the loader found one (glibc 2.25 and later), else the system call by
// this platform's own number. Fails at once when a test refused the
// mechanism (fault_injection::refuse, which also counts every call).
[[nodiscard]] io::Result<usize> getrandom(u8 *buf, usize len, u32 flags);

} // namespace velk::std::sys::syscall::posix
