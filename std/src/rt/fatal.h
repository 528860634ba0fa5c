// The last-resort report of a broken runtime invariant.
#pragma once

#include "core/src/str/str.h"

namespace velk::std::rt {

// Writes "fatal runtime error: {message}, aborting\n" to standard error in
// one write, without allocating or locking, then aborts.
[[noreturn]] void fatal_runtime_error(Str message);

} // namespace velk::std::rt
