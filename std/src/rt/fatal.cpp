// The last-resort report of a panic that escaped the runtime's own frames.
#include "std/src/rt/fatal.h"

namespace velk::std::rt {

// Giving up ownership and ignoring the raw result leaks the payload, so its destructor never runs.
void handle_rt_panic(velk::alloc::boxed::BoxAny payload) {
  (void)payload.into_raw();
  fatal_runtime_error("initialization or cleanup bug");
}

} // namespace velk::std::rt
