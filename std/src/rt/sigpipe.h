// The SIGPIPE policy codes that a program's entry point passes to start-up,
// `std::rt::sigpipe::DEFAULT`, `INHERIT`, `SIG_IGN` and `SIG_DFL`; defined
// with the start-up code that applies them
// (std/src/sys/pal/posix/sigpipe_codes.h, which says why a file that
// includes <signal.h> cannot spell the last two).
#pragma once

#include "std/src/sys/pal/posix/sigpipe_codes.h"

namespace velk::std::rt {

namespace sigpipe = sys::pal::posix::sigpipe_codes;

} // namespace velk::std::rt
