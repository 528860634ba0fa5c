// The SIGPIPE policy applied at start-up.
#include "std/src/sys/pal/posix/sigpipe.h"

#include "core/src/option.h"
#include "core/src/panicking.h"
#include "core/src/sync/atomic.h"
#include "std/src/sys/fatal/fatal.h"
#include "std/src/sys/pal/posix/sigpipe_codes.h"
#include "std/src/sys/pal/posix/sigpipe_disposition.h"

namespace velk::std::sys::pal::posix {

// Turns the start-up policy code into a SIGPIPE disposition and remembers whether the program
// chose it. reset_sigpipe raises the flag and does not lower it again; on_broken_pipe_flag_used
// reads it back. Both accesses are relaxed, since the flag publishes no other data.
constinit Atomic<bool> ON_BROKEN_PIPE_FLAG_USED{false};

bool on_broken_pipe_flag_used() {
  return ON_BROKEN_PIPE_FLAG_USED.load(atomic::Relaxed);
}

void reset_sigpipe(u8 sigpipe) {
  Option<SigpipeDisposition> disposition = None;
  bool explicit_policy = true;
  switch (sigpipe) {
  case sigpipe_codes::DEFAULT:
    // DEFAULT sets the same disposition as SIG_IGN; the flag alone tells the two apart.
    explicit_policy = false;
    disposition = Some(SigpipeDisposition::Ignore);
    break;
  case sigpipe_codes::INHERIT:
    // The disposition stays None, so signal() is not called, yet the policy still counts as
    // explicit.
    break;
  case sigpipe_codes::SIG_IGN:
    disposition = Some(SigpipeDisposition::Ignore);
    break;
  case sigpipe_codes::SIG_DFL:
    disposition = Some(SigpipeDisposition::Default);
    break;
  default:
    core::panicking::panic("internal error: entered unreachable code");
  }
  // The flag records the program's choice, so it is stored first, whether
  // or not setting the disposition then succeeds.
  if (explicit_policy)
    ON_BROKEN_PIPE_FLAG_USED.store(true, atomic::Relaxed);
  if (disposition.is_some() && !set_sigpipe_disposition(disposition.unwrap()))
    fatal::fatal_runtime_error(
        "assertion failed: signal(libc::SIGPIPE, handler) "
        "!= libc::SIG_ERR");
}

} // namespace velk::std::sys::pal::posix
