// The per-thread registry of thread handles.
#include "std/src/thread/current.h"

#include "core/src/cxx/bit.h"
#include "core/src/panicking.h"
#include "std/src/rt/fatal.h"
#include "std/src/sys/thread/posix/current_os_id.h"
#include "std/src/sys/thread_local/current_thread.h"
#include "std/src/sys/thread_local/guard/key.h"
#include "std/src/thread/current/id.h"
#include "std/src/thread/main_thread.h"

namespace velk::std::thread::current {

namespace word = sys::thread_local_::current_thread;

// The record addresses are never below DESTROYED, so one comparison tells a
// handle from the three states.
static bool holds_handle(usize w) { return w > DESTROYED; }

static const Inner *as_record(usize w) {
  return cxx::bit_cast<const Inner *>(w);
}

// A new handle to the record the word holds; the word keeps its own
// reference.
static Thread clone_installed(usize w) {
  alloc::sync::Arc<Inner>::increment_strong_count(as_record(w));
  return Thread::from_raw(as_record(w));
}

// Installs the handle's reference in the word and makes sure the thread's
// exit releases it, in every configuration of thread-local destructors.
static void install(Thread thread) {
  // The handle is released at thread exit, after the thread-local
  // destructors that may still ask for it.
  sys::thread_local_::guard::key::set_exit_hook(&drop_current);
  sys::thread_local_::guard::key::enable();
  word::set(cxx::bit_cast<usize>(thread.into_raw()));
}

Thread current() {
  usize w = word::get();
  if (VELK_LIKELY(holds_handle(w)))
    return clone_installed(w);
  return init_current(w);
}

Thread init_current(usize state) {
  if (state == NONE) {
    // BUSY catches a global allocator that asks for the handle while
    // the handle's own record is being allocated.
    word::set(BUSY);
    Thread thread = Thread::new_(id::get_or_init(), None);
    install(thread.clone());
    return thread;
  }
  if (state == BUSY)
    rt::fatal_runtime_error(
        "\nAttempted to access thread-local data while allocating said "
        "data.\nDo not access functions that allocate in the global "
        "allocator!\nThis is a bug in the global allocator.\n");
  core::panicking::panic("use of std::thread::current() is not possible after "
                         "the thread's local data has been destroyed");
}

Thread current_or_unnamed() {
  usize w = word::get();
  if (VELK_LIKELY(holds_handle(w)))
    return clone_installed(w);
  if (w == DESTROYED)
    return Thread::new_(id::get_or_init(), None);
  return init_current(w);
}

Result<Unit, Thread> set_current(Thread thread) {
  if (word::get() != NONE)
    return Err(static_cast<Thread &&>(thread));
  Option<ThreadId> own = id::get();
  if (own.is_none())
    id::set(thread.id());
  else if (*own != thread.id())
    return Err(static_cast<Thread &&>(thread));
  install(static_cast<Thread &&>(thread));
  return Ok();
}

Option<Str> name_without_handle() {
  usize w = word::get();
  Option<ThreadId> own = id::get();
  if (holds_handle(w)) {
    // The word's own reference keeps the record alive while it is read.
    const Inner *record = as_record(w);
    if (record->name.is_some())
      return Some(record->name->as_str());
    own = Some(record->id);
  }
  Option<ThreadId> main = main_thread::get();
  if (own.is_some() && main.is_some() && *own == *main)
    return Some(Str("main"));
  return None;
}

u64 current_os_id() { return sys::thread::posix::current_os_id(); }

void drop_current() {
  usize w = word::get();
  if (!holds_handle(w))
    return;
  // DESTROYED first: dropping the record may free its name, and a global
  // allocator that asks for the handle then must not find it.
  word::set(DESTROYED);
  Thread released = Thread::from_raw(as_record(w));
}

} // namespace velk::std::thread::current
