// The platform's time values under the name the portable code uses,
// `sys::pal::time`: for this platform those of sys::pal::unix::time. Headers
// that name them this way never spell `unix`, which GNU modes of the
// compiler predefine as a macro.
#pragma once

#include "std/src/sys/pal/unix/time.h"

#pragma push_macro("unix")
#undef unix

namespace velk::std::sys::pal {
namespace time = unix::time;
} // namespace velk::std::sys::pal

#pragma pop_macro("unix")
