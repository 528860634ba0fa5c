// Ending the process at once.
#include "std/src/sys/pal/unix/abort.h"

#include <cstdlib>

namespace velk::std::sys::pal::unix {

void abort_internal() { ::abort(); }

} // namespace velk::std::sys::pal::unix
