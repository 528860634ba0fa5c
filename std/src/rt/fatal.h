// The last-resort reports of the runtime: a broken runtime invariant, and a
// panic that escaped start-up or shutdown.
#pragma once

#include "alloc/src/boxed/any.h"
#include "core/src/str/str.h"
#include "std/src/sys/fatal/fatal.h"

namespace velk::std::rt {

// "fatal runtime error: {message}, aborting\n" on standard error, then an
// abort; see std/src/sys/fatal/fatal.h.
using sys::fatal::fatal_runtime_error;

// Ends the process after a panic escaped start-up, shutdown or the exit guard:
// "fatal runtime error: initialization or cleanup bug, aborting\n", then an
// abort. `payload` is the caught panic's payload; it is deliberately never
// dropped, since its drop could panic in turn.
[[noreturn]] void handle_rt_panic(velk::alloc::boxed::BoxAny payload);

} // namespace velk::std::rt
