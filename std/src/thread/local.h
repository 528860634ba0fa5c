// The error of a thread-local value accessed during or after its thread's
// teardown: `AccessError` and the panic that reports it, defined with the
// storages that raise them (std/src/sys/thread_local/access_error.h).
//
//   Result<T *, thread::local::AccessError> v = SLOT.try_with();
#pragma once

#include "std/src/sys/thread_local/access_error.h"

namespace velk::std::thread::local {

using sys::thread_local_::AccessError;
using sys::thread_local_::panic_access_error;

} // namespace velk::std::thread::local
