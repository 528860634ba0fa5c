// Setting the disposition of SIGPIPE.
#pragma once

#include "core/src/primitive.h"

namespace velk::std::sys::pal::posix {

enum class SigpipeDisposition : u8 {
  // The signal's default action: the process is killed.
  Default,
  // The signal is discarded and the write fails with EPIPE.
  Ignore,
};

// signal(SIGPIPE, ...); false when the C library reports SIG_ERR.
[[nodiscard]] bool set_sigpipe_disposition(SigpipeDisposition disposition);

} // namespace velk::std::sys::pal::posix
