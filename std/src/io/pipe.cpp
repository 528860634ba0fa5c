// Anonymous pipes over the platform's pipe2.
#include "std/src/io/pipe.h"

#include "std/src/sys/pal/posix/pipe.h"

namespace velk::std::io {

// Wraps the descriptor pair from anon_pipe in typed ends, returning early if that call fails.
Result<Pipe> pipe() {
  VELK_TRY_ASSIGN(sys::pal::posix::pipe::AnonPipes p,
                  sys::pal::posix::pipe::anon_pipe());
  // The casts are moves, handing each descriptor over to its pipe end.
  return Ok(
      Pipe{PipeReader(static_cast<sys::fd::posix::FileDesc &&>(p.read)),
           PipeWriter(static_cast<sys::fd::posix::FileDesc &&>(p.write))});
}

} // namespace velk::std::io
