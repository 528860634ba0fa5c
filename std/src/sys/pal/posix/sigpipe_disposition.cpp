// Setting the disposition of SIGPIPE.
#include "std/src/sys/pal/posix/sigpipe_disposition.h"

#include <signal.h>

namespace velk::std::sys::pal::posix {

// Maps Ignore to SIG_IGN and anything else to SIG_DFL, installs it process-wide and turns SIG_ERR
// into false.
bool set_sigpipe_disposition(SigpipeDisposition disposition) {
  const sighandler_t handler =
      disposition == SigpipeDisposition::Ignore ? SIG_IGN : SIG_DFL;
  return ::signal(SIGPIPE, handler) != SIG_ERR;
}

} // namespace velk::std::sys::pal::posix
