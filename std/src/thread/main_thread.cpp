// The identity of the main thread.
#include "std/src/thread/main_thread.h"

#include "core/src/sync/atomic.h"

namespace velk::std::thread::main_thread {

// Relaxed is enough: the only store happens before the program can start a
// thread, and starting one orders it before everything that thread reads.
constinit Atomic<u64> MAIN{0};

Option<ThreadId> get() {
  const u64 id = MAIN.load(atomic::Relaxed);
  if (id == 0)
    return None;
  return Some(ThreadId::from_u64_unchecked(id));
}

void set(ThreadId id) { MAIN.store(id.as_u64(), atomic::Relaxed); }

} // namespace velk::std::thread::main_thread
