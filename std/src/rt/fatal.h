// The last-resort reports of the runtime: a broken runtime invariant, and a
// panic that escaped start-up or shutdown.
#pragma once

#include "alloc/src/boxed/any.h"
#include "core/src/str/str.h"

namespace velk::std::rt {

// Writes "fatal runtime error: {message}, aborting\n" to standard error in
// one write, without allocating or locking (a failed write is ignored), then
// aborts.
[[noreturn]] void fatal_runtime_error(Str message);

// Ends the process after a panic escaped start-up, shutdown or the exit guard:
// "fatal runtime error: initialization or cleanup bug, aborting\n", then an
// abort. `payload` is the caught panic's payload; it is deliberately never
// dropped, since its drop could panic in turn.
[[noreturn]] void handle_rt_panic(velk::alloc::boxed::BoxAny payload);

} // namespace velk::std::rt
