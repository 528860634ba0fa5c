// The kernel's id of the calling thread.
#pragma once

#include "core/src/primitive.h"

namespace velk::std::sys::thread::unix {

// The kernel thread id of the calling thread (its `gettid`), sign-extended
// to 64 bits.
[[nodiscard]] u64 current_os_id();

} // namespace velk::std::sys::thread::unix
