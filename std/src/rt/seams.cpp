// Start-up and shutdown steps whose owners are not written yet.
#include "std/src/rt/seams.h"

namespace velk::std::rt::seams {

void run_rt_step(Step step, void *context) { step(context); }

isize run_main(const MainFn &main) {
  return static_cast<isize>(main.call(main.context));
}

void flush_stdout_at_exit() {}

} // namespace velk::std::rt::seams
