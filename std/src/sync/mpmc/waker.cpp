// The per-thread channel id.
#include "std/src/sync/mpmc/waker.h"

#include "core/src/cxx/bit.h"
#include "std/src/sys/sync/channel_marker.h"

namespace velk::std::sync::mpmc::waker {

usize current_thread_id() {
  return cxx::bit_cast<usize>(sys::sync::channel_marker::address());
}

} // namespace velk::std::sync::mpmc::waker
