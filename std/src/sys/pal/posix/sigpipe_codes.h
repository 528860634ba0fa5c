// The SIGPIPE policy codes that a program's entry point passes to start-up.
//
//   std::rt::lang_start_internal(main, argc, argv, std::rt::sigpipe::DEFAULT);
//
// They are defined here, with the start-up code that applies them
// (sigpipe.h), and named std::rt::sigpipe for programs (std/src/rt/sigpipe.h).
//
// SIG_IGN and SIG_DFL are also macros of <signal.h>. This header declares
// them whichever is included first, but a file that includes <signal.h>
// cannot spell these two names; VELK_MAIN_WITH_SIGPIPE (std/src/rt/entry.h)
// takes the policy as a bare name for that reason.
#pragma once

#include "core/src/primitive.h"

#pragma push_macro("SIG_IGN")
#pragma push_macro("SIG_DFL")
#undef SIG_IGN
#undef SIG_DFL

namespace velk::std::sys::pal::posix::sigpipe_codes {

// SIGPIPE is ignored, so a write to a closed pipe fails with EPIPE; the
// program chose no policy, and children it spawns get the default back.
inline constexpr u8 DEFAULT = 0;
// SIGPIPE keeps the disposition inherited from the parent.
inline constexpr u8 INHERIT = 1;
// SIGPIPE is ignored, and spawned children inherit that.
inline constexpr u8 SIG_IGN = 2;
// SIGPIPE kills the process (the default action), and children inherit that.
inline constexpr u8 SIG_DFL = 3;

} // namespace velk::std::sys::pal::posix::sigpipe_codes

#pragma pop_macro("SIG_DFL")
#pragma pop_macro("SIG_IGN")
