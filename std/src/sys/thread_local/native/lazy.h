// `LazyStorage`: a thread-local value made by an initialiser on the thread's
// first access, with its destructor registered at the same time.
//
//   static constinit thread_local LazyStorage<Cache> CACHE;
//   Cache* c = CACHE.get_or_init([] { return Cache::with_capacity(64); });
//   // c is null once the thread's local data has been torn down
//
// Like EagerStorage (native/eager.h), but for values whose initial value is
// computed at run time. An initialiser that reaches the same value again
// (through a path back to this storage) starts a nested initialisation; the
// outer one then replaces the nested value, which is destroyed.
#pragma once

#include "core/src/cxx/construct_at.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "std/src/sys/thread_local/access_error.h"
#include "std/src/sys/thread_local/native/eager.h"

namespace velk::std::sys::thread_local_::native::lazy {

using eager::State;

template <class T> class LazyStorage : eager::detail::Slot<T> {
  using Slot = eager::detail::Slot<T>;
  using Slot::slot;
  using Slot::state;

public:
  constexpr LazyStorage() = default;
  LazyStorage(const LazyStorage &) = delete;
  LazyStorage &operator=(const LazyStorage &) = delete;

  // The calling thread's value, made by `init()` on the first access; null
  // once its destructor has started (`init` is then not called).
  template <class F>
  requires cxx::is_same_v<cxx::invoke_result_t<F &>, T>
  [[nodiscard]] T *get_or_init(F &&init) {
    if (VELK_LIKELY(state == State::Alive))
      return slot();
    if (state == State::Destroyed)
      return nullptr;
    return initialize(init);
  }

  // The value; panics with "cannot access a Thread Local Storage value during
  // or after destruction: AccessError" once its destructor has started.
  template <class F>
  requires cxx::is_same_v<cxx::invoke_result_t<F &>, T> T &with(
      F &&init,
      const core::panic::Location &location = core::panic::Location::caller()) {
    T *value = get_or_init(init);
    if (VELK_UNLIKELY(value == nullptr))
      thread_local_::panic_access_error(location);
    return *value;
  }

  [[nodiscard]] State current_state() const { return state; }

  using Slot::destroy;

private:
  template <class F> T *initialize(F &init) {
    T value = init();
    if (state == State::Alive) {
      // A nested access initialised (and registered) the value meanwhile;
      // the outer value replaces it.
      slot()->~T();
      cxx::construct_at(slot(), static_cast<T &&>(value));
      return slot();
    }
    cxx::construct_at(slot(), static_cast<T &&>(value));
    if constexpr (!cxx::is_trivially_destructible_v<T>)
      this->register_destructor();
    state = State::Alive;
    return slot();
  }
};

// `destroy` reads the storage's address as its slot's.
static_assert(cxx::is_standard_layout_v<LazyStorage<u64>>);

} // namespace velk::std::sys::thread_local_::native::lazy

namespace velk::std::sys::thread_local_::native {
using lazy::LazyStorage;
} // namespace velk::std::sys::thread_local_::native
