// The platform part of program start-up.
#include "std/src/sys/pal/posix/init.h"

#include "std/src/sys/args/posix/args.h"
#include "std/src/sys/pal/posix/sigpipe.h"
#include "std/src/sys/pal/posix/stack_overflow.h"
#include "std/src/sys/pal/posix/standard_fds.h"

namespace velk::std::sys::pal::posix {

void init(isize argc, const char *const *argv, u8 sigpipe) {
  // First, so that no descriptor opened from here on can become a standard
  // descriptor.
  sanitize_standard_fds();
  reset_sigpipe(sigpipe);
  stack_overflow::init();
  args::posix::init(argc, argv);
}

} // namespace velk::std::sys::pal::posix
