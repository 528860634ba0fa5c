// `EagerStorage`: a thread-local value with a destructor and a fixed initial
// value, whose destructor is registered on the thread's first access.
//
//   static constinit thread_local EagerStorage<Option<Capture>> CAPTURE;
//   Option<Capture>& slot = CAPTURE.with();   // panics after teardown
//   Option<Capture>* maybe = CAPTURE.get();   // null after teardown
//
// The storage itself is trivially destructible, so the compiler registers
// nothing: the value is destroyed by the destructor this storage registers
// (std/src/sys/thread_local/destructors/linux_like.h), once per thread that
// used it. A thread that never touches the value registers nothing. After
// its destructor has started, the value reads as destroyed for good.
#pragma once

#include "core/src/cxx/construct_at.h"
#include "core/src/cxx/new.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "std/src/sys/panic_unwind/catch_frame.h"
#include "std/src/sys/thread_local/abort_on_dtor_unwind.h"
#include "std/src/sys/thread_local/access_error.h"
#include "std/src/sys/thread_local/destructors/linux_like.h"

namespace velk::std::sys::thread_local_::native::eager {

enum class State : u8 {
  // The value is its initial value; no destructor is registered yet.
  Initial = 0,
  // The destructor is registered.
  Alive = 1,
  // The destructor has run, or is running; the value may not be used.
  Destroyed = 2,
};

namespace detail {

// The value's bytes followed by its one-byte state, and the destructor both
// kinds of storage register for it.
template <class T> class Slot {
public:
  // The registered destructor, called with the storage's address (the slot
  // is the storage's only subobject, at its start). Marks the value
  // destroyed first, so that an access from inside the value's destructor
  // reads as destroyed, then destroys it. A destructor that unwinds ends
  // the process.
  static void destroy(void *storage) {
    // Nothing above a destructor run at thread exit catches, and a panic
    // that finds no catch point never starts to unwind. The catch point
    // here gives it one, so that the guard's destructor runs on the way
    // and ends the process before the catch is reached.
    (void)__velk_try(&destroy_guarded, storage, &caught);
  }

protected:
  constexpr Slot() = default;

  // Never reached: the guard of destroy_guarded ends the process first.
  static void caught(void *, void *) {
    abort_on_dtor_unwind::DtorUnwindGuard::abort_unwinding();
  }

  static void destroy_guarded(void *storage) {
    auto *self = static_cast<Slot *>(storage);
    abort_on_dtor_unwind::DtorUnwindGuard guard;
    self->state = State::Destroyed;
    self->slot()->~T();
    guard.disarm();
  }

  // Registers `destroy` for this thread's value.
  void register_destructor() {
    destructors::linux_like::register_(this, &destroy);
  }

  T *slot() { return cxx::launder(reinterpret_cast<T *>(bytes)); }

  alignas(T) u8 bytes[sizeof(T)] = {};
  State state = State::Initial;
};

} // namespace detail

template <class T> class EagerStorage : detail::Slot<T> {
  using Slot = detail::Slot<T>;
  using Slot::slot;
  using Slot::state;

  static_assert(cxx::is_default_constructible_v<T>,
                "the initial value is the default-constructed T");

public:
  constexpr EagerStorage() = default;
  EagerStorage(const EagerStorage &) = delete;
  EagerStorage &operator=(const EagerStorage &) = delete;

  // The calling thread's value, or null once its destructor has started.
  [[nodiscard]] T *get() {
    if (VELK_LIKELY(state == State::Alive))
      return slot();
    return initialize();
  }

  // The value, or AccessError once its destructor has started.
  [[nodiscard]] Result<T *, thread_local_::AccessError> try_with() {
    T *value = get();
    if (value == nullptr)
      return Err(thread_local_::AccessError{});
    return Ok(value);
  }

  // The value. Panics with "cannot access a Thread Local Storage value
  // during or after destruction: AccessError" once its destructor has
  // started.
  T &with(
      const core::panic::Location &location = core::panic::Location::caller()) {
    T *value = get();
    if (VELK_UNLIKELY(value == nullptr))
      thread_local_::panic_access_error(location);
    return *value;
  }

  [[nodiscard]] State current_state() const { return state; }

  using Slot::destroy;

private:
  // The first access of this thread builds the initial value in place and
  // registers the destructor; the value cannot be observed before that, so
  // building it now is the same as having had it all along.
  [[gnu::noinline]] T *initialize() {
    if (state == State::Destroyed)
      return nullptr;
    cxx::construct_at(slot());
    this->register_destructor();
    state = State::Alive;
    return slot();
  }
};

// `destroy` reads the storage's address as its slot's.
static_assert(cxx::is_standard_layout_v<EagerStorage<u64>>);

} // namespace velk::std::sys::thread_local_::native::eager

namespace velk::std::sys::thread_local_::native {
using eager::EagerStorage;
} // namespace velk::std::sys::thread_local_::native
