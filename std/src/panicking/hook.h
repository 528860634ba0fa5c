// The panic hook: what runs when a panic begins, before unwinding. The
// default hook prints the report; a program may install its own.
//
//   panicking::set_hook(PanicHook::from([](const panic::PanicHookInfo &i) {
//     log_panic(panicking::payload_as_str(i.payload));
//   }));
//   PanicHook previous = panicking::take_hook();   // the default again
//
// The hook is kept under a reader-writer lock: panicking threads run it
// side by side under the shared lock; replacing it takes the exclusive
// one, and the hook replaced is destroyed after the lock is released.
#pragma once

#include "alloc/src/boxed/any.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/macros/attributes.h"
#include "std/src/panic/panic_hook_info.h"

namespace velk::std::panicking {

// An owned callable taking the hook information: a function or any object
// callable as `f(const PanicHookInfo&)`.
class PanicHook {
public:
  using HookFn = void (*)(const panic::PanicHookInfo &info);

  // Calls `f`; allocates nothing.
  [[nodiscard]] static PanicHook from_fn(HookFn f) {
    return PanicHook(f, nullptr, velk::alloc::boxed::BoxAny::from_raw({}));
  }
  // Owns `f`, moved to the heap.
  template <class F>
  requires(cxx::is_invocable_v<const F &, const panic::PanicHookInfo &>)
      [[nodiscard]] static PanicHook from(F f) {
    return PanicHook(nullptr, &call_object<F>,
                     velk::alloc::boxed::BoxAny::make<F>(static_cast<F &&>(f)));
  }

  PanicHook(PanicHook &&) noexcept = default;
  PanicHook &operator=(PanicHook &&) noexcept = default;
  PanicHook(const PanicHook &) = delete;
  PanicHook &operator=(const PanicHook &) = delete;
  ~PanicHook() = default;

  // Runs the hook. May panic, as the hook may.
  void operator()(const panic::PanicHookInfo &info) const {
    if (plain != nullptr)
      plain(info);
    else
      call(state.as_ref().data, info);
  }

  // The hook as plain words, for the process-wide slot (which may not have
  // a destructor), and back.
  struct Raw {
    HookFn plain;
    void (*call)(const void *state, const panic::PanicHookInfo &info);
    core::any::RawAny state;
  };
  [[nodiscard]] Raw into_raw() && { return Raw{plain, call, state.into_raw()}; }
  [[nodiscard]] static PanicHook from_raw(Raw raw) {
    return PanicHook(raw.plain, raw.call,
                     velk::alloc::boxed::BoxAny::from_raw(raw.state));
  }

private:
  template <class F>
  static void call_object(const void *object,
                          const panic::PanicHookInfo &info) {
    (*static_cast<const F *>(object))(info);
  }

  PanicHook(HookFn f,
            void (*object_call)(const void *, const panic::PanicHookInfo &),
            velk::alloc::boxed::BoxAny &&object)
      : plain(f), call(object_call),
        state(static_cast<velk::alloc::boxed::BoxAny &&>(object)) {}

  HookFn plain;
  void (*call)(const void *state, const panic::PanicHookInfo &info);
  velk::alloc::boxed::BoxAny state;
};

// Installs `hook` in place of the current one, which is dropped after the
// lock is released. Panics with "cannot modify the panic hook from a
// panicking thread" when the calling thread is panicking.
VELK_EXPORT void set_hook(PanicHook hook);

// Puts the default hook back and returns the one installed before (a hook
// that calls `default_hook` when that was the default). Panics as set_hook
// does.
[[nodiscard]] VELK_EXPORT PanicHook take_hook();

// The default hook: the report "thread '{name}' ({tid}) panicked at
// {location}:\n{message}" on standard error, then the backtrace the style
// asks for (or, the first time, a note on how to get one).
VELK_EXPORT void default_hook(const panic::PanicHookInfo &info);

// Runs the installed hook (or the default one) under the shared lock.
void run_hook(const panic::PanicHookInfo &info);

} // namespace velk::std::panicking
