// Making the waiting context of a channel operation.
#include "std/src/sync/mpmc/context.h"

#include "std/src/sync/mpmc/waker.h"
#include "std/src/thread/current.h"

namespace velk::std::sync::mpmc::context {

Context Context::new_() {
  return Context(alloc::sync::Arc<Inner>::make(
      thread::current::current_or_unnamed(), waker::current_thread_id()));
}

} // namespace velk::std::sync::mpmc::context
