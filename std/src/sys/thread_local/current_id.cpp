// The per-thread word that holds the calling thread's id.
#include "std/src/sys/thread_local/current_id.h"

namespace velk::std::sys::thread_local_::current_id {

static constinit thread_local u64 ID = 0;

u64 get() { return ID; }

void set(u64 id) { ID = id; }

} // namespace velk::std::sys::thread_local_::current_id
