// `Context`, what a thread blocked in a channel operation leaves for the
// thread that completes it: which operation was chosen, where the message
// is, and how to wake the waiter.
//
//   // the waiting thread                // the thread that completes it
//   Context cx = Context::new_();        if (cx.try_select(op).is_ok()) {
//   register(cx.clone(), op);              cx.store_packet(p);
//   while (cx.selected() == WAITING)       cx.unpark();
//     current::current().park();         }
//
// Channels themselves are generic code built by their users; this record
// and its operations are shared by all of them.
#pragma once

#include "alloc/src/sync/arc.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/sync/atomic.h"
#include "std/src/thread/thread.h"

namespace velk::std::sync::mpmc::context {

// The selection word of a context nobody has chosen an operation for yet.
inline constexpr usize WAITING = 0;

// The record every clone of a context shares.
struct Inner {
  // WAITING until a thread selects an operation; then that operation.
  mutable Atomic<usize> select;
  // The message's address, published by the thread that selected.
  mutable Atomic<void *> packet;
  // The waiting thread's handle.
  thread::Thread thread;
  // The waiting thread's channel id (waker::current_thread_id()).
  usize thread_id;

  Inner(thread::Thread &&waiter, usize waiter_id)
      : select(WAITING), packet(nullptr),
        thread(static_cast<thread::Thread &&>(waiter)), thread_id(waiter_id) {}
};

class Context {
public:
  // A context for the calling thread, nothing selected yet. The handle is
  // the thread's own, or an unnamed one with its id when its local data is
  // already gone. Running out of memory goes to the out-of-memory handler.
  [[nodiscard]] VELK_EXPORT static Context new_();

  Context(Context &&) noexcept = default;
  Context &operator=(Context &&) noexcept = default;
  // Copies are explicit: see clone().
  Context(const Context &) = delete;
  Context &operator=(const Context &) = delete;
  ~Context() = default;

  [[nodiscard]] Context clone() const { return Context(inner.clone()); }

  // Chooses `select` (not WAITING) as the context's operation, unless one was
  // chosen already; that one is then the error.
  [[nodiscard]] Result<Unit, usize> try_select(usize select) const {
    usize expected = WAITING;
    if (inner->select.compare_exchange_strong(expected, select, atomic::AcqRel,
                                              atomic::Acquire))
      return Ok();
    return Err(expected);
  }
  // The chosen operation, or WAITING.
  [[nodiscard]] usize selected() const {
    return inner->select.load(atomic::Acquire);
  }

  // Publishes the message's address for the waiter.
  void store_packet(void *packet) const {
    inner->packet.store(packet, atomic::Release);
  }
  // The published message's address, or null before it is stored.
  [[nodiscard]] void *packet() const {
    return inner->packet.load(atomic::Acquire);
  }

  [[nodiscard]] usize thread_id() const { return inner->thread_id; }
  // The waiting thread's handle.
  [[nodiscard]] const thread::Thread &thread() const { return inner->thread; }
  // Wakes the waiting thread if it is parked.
  void unpark() const { inner->thread.unpark(); }

  // The shared record's address; the context keeps its reference.
  [[nodiscard]] const Inner *as_ptr() const { return inner.as_ptr(); }

private:
  explicit Context(velk::alloc::sync::Arc<Inner> &&record)
      : inner(static_cast<velk::alloc::sync::Arc<Inner> &&>(record)) {}

  velk::alloc::sync::Arc<Inner> inner;
};

static_assert(sizeof(Context) == sizeof(void *));

} // namespace velk::std::sync::mpmc::context
