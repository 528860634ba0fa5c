// Thread handles: making them, their names and their parkers.
#include "std/src/thread/thread.h"

#include "core/src/fmt/debug_forms.h"
#include "core/src/fmt/text.h"
#include "std/src/thread/thread_id.h"

#include "std/src/thread/main_thread.h"

namespace velk::std::thread {

Thread Thread::new_(ThreadId id, Option<String> name) {
  Option<ThreadNameString> owned;
  // Converting the name before the record is made means a name with a NUL byte panics here, before
  // any record exists.
  if (name.is_some())
    owned = Some(ThreadNameString::from(static_cast<String &&>(*name)));
  return Thread(alloc::sync::Arc<Inner>::make(
      id, static_cast<Option<ThreadNameString> &&>(owned)));
}

// Until start-up has recorded an id, `get` yields None and no thread counts as main.
static bool is_main(ThreadId id) {
  Option<ThreadId> main = main_thread::get();
  return main.is_some() && *main == id;
}

Option<Str> Thread::name() const {
  if (inner->name.is_some())
    return Some(inner->name->as_str());
  // Reached only without a stored name, so a main thread given its own name reports that one.
  if (is_main(inner->id))
    return Some(Str("main"));
  return None;
}

// Picks in the same order as `name`; keep the two in step.
Option<CStr> Thread::cname() const {
  if (inner->name.is_some())
    return Some(inner->name->as_c_str());
  if (is_main(inner->id))
    return Some(CStr::from_literal("main"));
  return None;
}

void Thread::park() const { inner->parker.park(); }

void Thread::park_timeout(Duration timeout) const {
  inner->parker.park_timeout(timeout);
}

// Every clone shares one parker, so unparking through any of them reaches the thread.
void Thread::unpark() const { inner->parker.unpark(); }

} // namespace velk::std::thread

namespace velk::core::fmt {

Result Debug<std::thread::Thread>::fmt(const std::thread::Thread &t,
                                       Formatter &f) {
  return f.debug_struct("Thread")
      .field("id", t.id())
      .field("name", t.name())
      .finish_non_exhaustive();
}

} // namespace velk::core::fmt
