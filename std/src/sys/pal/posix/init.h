// The platform part of program start-up.
#pragma once

#include "core/src/primitive.h"

namespace velk::std::sys::pal::posix {

// Runs on the main thread before `main`, before any other thread exists:
// fills closed standard descriptors with /dev/null, applies the SIGPIPE
// policy `sigpipe` (a std::rt::sigpipe code; any other value panics), arms
// stack-overflow detection and stores the command line.
void init(isize argc, const char *const *argv, u8 sigpipe);

} // namespace velk::std::sys::pal::posix
