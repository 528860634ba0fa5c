// Ending the process at once.
#include "std/src/sys/pal/posix/abort.h"

#include <cstdlib>

namespace velk::std::sys::pal::posix {

void abort_internal() { ::abort(); }

} // namespace velk::std::sys::pal::posix
