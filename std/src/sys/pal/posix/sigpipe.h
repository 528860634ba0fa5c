// The SIGPIPE policy applied at start-up, and whether the program chose one.
#pragma once

#include "core/src/primitive.h"
#include "core/src/sync/atomic.h"

namespace velk::std::sys::pal::posix {

// True when the program was built with an explicit SIGPIPE policy
// (std::rt::sigpipe::INHERIT, SIG_IGN or SIG_DFL). Child-process set-up
// resets SIGPIPE to the default in the child only while this is false.
extern constinit Atomic<bool> ON_BROKEN_PIPE_FLAG_USED;

[[nodiscard]] bool on_broken_pipe_flag_used();

// Applies the policy `sigpipe`, one of the std::rt::sigpipe codes: records
// whether it is explicit, then sets the disposition it names. Any other code
// panics with "internal error: entered unreachable code". A failing signal()
// is a fatal runtime error.
void reset_sigpipe(u8 sigpipe);

} // namespace velk::std::sys::pal::posix
