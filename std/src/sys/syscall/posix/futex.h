// The futex system call, one typed wrapper per operation the locks use,
// always process-private; one attempt, no retry.
//
//   io::Result<Unit> r = sc::futex_wait_bitset(&word, expected, deadline);
//   // EAGAIN: the word had moved on; ETIMEDOUT; EINTR: a signal came
//   io::Result<usize> woken = sc::futex_wake(&word, 1);
#pragma once

#include "core/src/primitive.h"
#include "std/src/io/error.h"

struct timespec;

namespace velk::std::sys::syscall::posix {

// `FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG` on the 32-bit word at `word`
// while it holds `expected`, until the absolute monotonic `deadline` (null:
// none), matching any wake. The kernel only reads the word.
[[nodiscard]] io::Result<Unit> futex_wait_bitset(const void *word, u32 expected,
                                                 const ::timespec *deadline);
// `FUTEX_WAKE | FUTEX_PRIVATE_FLAG` of at most `count` waiters: how many
// were woken.
[[nodiscard]] io::Result<usize> futex_wake(const void *word, i32 count);

} // namespace velk::std::sys::syscall::posix
