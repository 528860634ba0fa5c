// `Thread`, the shared handle of a thread: its id, its optional name and the
// parker through which other threads wake it.
//
//   Thread t = Thread::new_(ThreadId::new_(), Some(String::from("worker")));
//   t.name();              // Some("worker")
//   Thread again = t.clone(); // the same record
//   again.unpark();        // the thread that owns `t` returns from park()
//
// A handle is one pointer to a shared record that lives as long as its last
// clone. The calling thread's own handle comes from
// std::thread::current::current() (std/src/thread/current.h).
#pragma once

#include "alloc/src/string.h"
#include "alloc/src/sync/arc.h"
#include "core/src/ffi/c_str.h"
#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"
#include "core/src/str/str.h"
#include "core/src/time.h"
#include "std/src/sys/sync/thread_parking/futex.h"
#include "std/src/thread/thread_id.h"
#include "std/src/thread/thread_name_string.h"

namespace velk::std::thread {

using core::time::Duration;

// The record every clone of a handle shares. Only the parker changes after
// the record is made.
struct Inner {
  ThreadId id;
  Option<ThreadNameString> name;
  mutable sys::sync::thread_parking::futex::Parker parker;

  Inner(ThreadId thread_id, Option<ThreadNameString> &&thread_name)
      : id(thread_id),
        name(static_cast<Option<ThreadNameString> &&>(thread_name)) {}
};

class Thread {
public:
  // A handle with a new record for the thread `id`, named `name` if given.
  // Panics with "thread name may not contain interior null bytes: " and the
  // debug form of the NUL error when the name contains a NUL byte; running
  // out of memory goes to the out-of-memory handler.
  [[nodiscard]] VELK_EXPORT static Thread new_(ThreadId id,
                                               Option<String> name);

  // Takes over the reference that `raw`, a pointer from into_raw, stands
  // for.
  [[nodiscard]] static Thread from_raw(const Inner *raw) {
    return Thread(velk::alloc::sync::Arc<Inner>::from_raw(raw));
  }
  // Gives up this handle's reference as the record's address.
  [[nodiscard]] const Inner *into_raw() { return inner.into_raw(); }

  Thread(Thread &&) noexcept = default;
  Thread &operator=(Thread &&) noexcept = default;
  // Copies are explicit: see clone().
  Thread(const Thread &) = delete;
  Thread &operator=(const Thread &) = delete;
  ~Thread() = default;

  // Another handle to the same record.
  [[nodiscard]] Thread clone() const { return Thread(inner.clone()); }

  [[nodiscard]] ThreadId id() const { return inner->id; }

  // The thread's own name; without one, "main" for the main thread (its id
  // is the one start-up recorded); otherwise None.
  [[nodiscard]] VELK_EXPORT Option<Str> name() const;
  // The same name as a C string.
  [[nodiscard]] VELK_EXPORT Option<CStr> cname() const;

  // Sleeps until the thread's token is granted, consuming it; may return
  // spuriously. Only the thread the handle belongs to may park on it.
  VELK_EXPORT void park() const;
  // As park, giving up after `timeout`.
  VELK_EXPORT void park_timeout(Duration timeout) const;
  // Grants the thread's token, waking it if it is parked.
  VELK_EXPORT void unpark() const;

  // The shared record's address; the handle keeps its reference.
  [[nodiscard]] const Inner *as_ptr() const { return inner.as_ptr(); }
  // The number of handles to the record now, for tests and diagnostics.
  [[nodiscard]] usize strong_count() const { return inner.strong_count(); }

private:
  explicit Thread(velk::alloc::sync::Arc<Inner> &&record)
      : inner(static_cast<velk::alloc::sync::Arc<Inner> &&>(record)) {}

  velk::alloc::sync::Arc<Inner> inner;
};

static_assert(sizeof(Thread) == sizeof(void *));

} // namespace velk::std::thread

namespace velk::core::fmt {
// 'Thread { id: ThreadId(1), name: Some("main"), .. }', with the name that
// `Thread::name` gives.
template <> struct Debug<std::thread::Thread> {
  VELK_EXPORT static Result fmt(const std::thread::Thread &t, Formatter &f);
};
} // namespace velk::core::fmt
