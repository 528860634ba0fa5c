// The calling thread's id, issued on first use.
//
//   ThreadId me = current::id::get_or_init();
//   current::id::get();   // Some(me) from now on, on this thread only
//
// The id does not need the thread's handle and survives the teardown of the
// thread's other thread-local data, so the reentrant lock and the exit guard
// can use it at any point in a thread's life.
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "std/src/sys/thread_local/current_id.h"
#include "std/src/thread/thread_id.h"

namespace velk::std::thread::current::id {

// The calling thread's id, or None if it has none yet.
[[nodiscard]] inline Option<ThreadId> get() {
  u64 id = sys::thread_local_::current_id::get();
  if (id == 0)
    return None;
  return Some(ThreadId::from_u64_unchecked(id));
}

// The calling thread's id; a thread without one is given a fresh id first.
// Panics with "failed to generate unique thread ID: bitspace exhausted" when
// no fresh id is left.
[[nodiscard]] inline ThreadId get_or_init() {
  u64 id = sys::thread_local_::current_id::get();
  if (VELK_LIKELY(id != 0))
    return ThreadId::from_u64_unchecked(id);
  ThreadId fresh = ThreadId::new_();
  sys::thread_local_::current_id::set(fresh.as_u64());
  return fresh;
}

// Makes `id` the calling thread's id. The caller guarantees that the thread
// has no id yet, or already has this one: an id never changes once given.
inline void set(ThreadId id) {
  sys::thread_local_::current_id::set(id.as_u64());
}

} // namespace velk::std::thread::current::id
