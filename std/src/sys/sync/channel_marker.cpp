// The per-thread channel marker byte.
#include "std/src/sys/sync/channel_marker.h"

namespace velk::std::sys::sync::channel_marker {

// Only its address matters, so it needs no initialisation at thread start
// and no destructor at thread exit.
static constinit thread_local u8 DUMMY = 0;

const u8 *address() { return &DUMMY; }

} // namespace velk::std::sys::sync::channel_marker
