// The platform part of program start-up.
#include "std/src/sys/pal/unix/init.h"

#include "std/src/sys/args/unix/imp.h"
#include "std/src/sys/pal/unix/sigpipe.h"
#include "std/src/sys/pal/unix/stack_overflow.h"
#include "std/src/sys/pal/unix/standard_fds.h"

namespace velk::std::sys::pal::unix {

void init(isize argc, const char *const *argv, u8 sigpipe) {
  // First, so that no descriptor opened from here on can become a standard
  // descriptor.
  sanitize_standard_fds();
  reset_sigpipe(sigpipe);
  stack_overflow::init();
  args::unix::imp::init(argc, argv);
}

} // namespace velk::std::sys::pal::unix
