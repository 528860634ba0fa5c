// The command line as the C library handed it to the process: captured by an
// initialiser when the shared object is loaded and stored again by start-up.
#pragma once

#include "core/src/primitive.h"
#include "core/src/sync/atomic.h"

namespace velk::std::sys::args::posix {

// The argument count and vector; 0 and null until stored. Written before any
// other thread exists and only read afterwards, so relaxed accesses suffice.
extern constinit Atomic<isize> ARGC;
extern constinit Atomic<const char *const *> ARGV;

// Stores the command line, replacing what the load-time initialiser stored.
void init(isize argc, const char *const *argv);

// The stored argument count and vector.
[[nodiscard]] isize argc();
[[nodiscard]] const char *const *argv();

} // namespace velk::std::sys::args::posix
