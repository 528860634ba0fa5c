// The fatal-error writer: the one way the runtime ends the process when its
// own invariants cannot be kept.
//
//   if (!armed)
//     sys::fatal::fatal_runtime_error("thread-local destructors cannot be "
//                                     "armed: out of memory");
//
// It sits in the platform layer so that the layer's own code can call it;
// std::rt names it for the code above.
#pragma once

#include "core/src/str/str.h"

namespace velk::std::sys::fatal {

// Writes "fatal runtime error: {message}, aborting\n" to standard error in
// one write, without allocating or locking (a failed write is ignored), then
// aborts.
[[noreturn]] void fatal_runtime_error(Str message);

} // namespace velk::std::sys::fatal
