// The kernel's id of the calling thread.
#pragma once

#include "core/src/primitive.h"

namespace velk::std::sys::thread::posix {

// The kernel thread id of the calling thread (its `gettid`), sign-extended
// to 64 bits.
[[nodiscard]] u64 current_os_id();

namespace detail {
// The C library's gettid, or null when it has none.
using GettidFn = int (*)();
[[nodiscard]] GettidFn libc_gettid();
// current_os_id through `gettid` when it is not null, else through the
// raw system call.
[[nodiscard]] u64 current_os_id_via(GettidFn gettid);
} // namespace detail

} // namespace velk::std::sys::thread::posix
