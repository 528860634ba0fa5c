// The platform's time values under the name the portable code uses,
// `sys::pal::time`: for this platform those of sys::pal::posix::time.
#pragma once

#include "std/src/sys/pal/posix/time.h"

namespace velk::std::sys::pal {
namespace time = posix::time;
} // namespace velk::std::sys::pal
