// Taking and giving back a reentrant lock.
#include "std/src/sync/reentrant_lock.h"

#include "core/src/cxx/limits.h"
#include "core/src/panicking.h"
#include "core/src/sync/atomic.h"
#include "std/src/thread/current/id.h"

namespace velk::std::sync::reentrant_lock {

static constexpr u32 MAX_LOCK_COUNT = cxx::numeric_limits<u32>::max();

// The plain per-thread id, not the thread handle: it exists before the
// handle does and survives the teardown of thread-local data, so the
// standard streams can be locked at any point of a thread's life.
static u64 current_thread() {
  return thread::current::id::get_or_init().as_u64();
}

void RawReentrantLock::lock_raw(const core::panic::Location &location) {
  u64 this_thread = current_thread();
  if (owner.load(atomic::Relaxed) == this_thread) {
    if (lock_count == MAX_LOCK_COUNT)
      core::panicking::panic("lock count overflow in reentrant mutex",
                             location);
    ++lock_count;
    return;
  }
  mutex.lock();
  owner.store(this_thread, atomic::Relaxed);
  lock_count = 1;
}

bool RawReentrantLock::try_lock_raw() {
  u64 this_thread = current_thread();
  if (owner.load(atomic::Relaxed) == this_thread) {
    if (lock_count == MAX_LOCK_COUNT)
      return false;
    ++lock_count;
    return true;
  }
  if (!mutex.try_lock())
    return false;
  owner.store(this_thread, atomic::Relaxed);
  lock_count = 1;
  return true;
}

void RawReentrantLock::unlock_raw() {
  if (--lock_count != 0)
    return;
  owner.store(0, atomic::Relaxed);
  mutex.unlock();
}

} // namespace velk::std::sync::reentrant_lock
