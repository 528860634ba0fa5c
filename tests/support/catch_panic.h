// Catching a test's panics where it can look at them: on a thread of its
// own (what a panic leaves behind: a lock poisoned by a guard that was held
// while the thread panicked, a one-time cell whose initialiser panicked), or
// on the calling thread with the payload's text and the panic's location.
//
//   EXPECT_TRUE(velk_test::panics_on_a_thread([&] {
//     auto guard = mutex.lock().unwrap();
//     velk::core::panicking::panic("gave up while holding the lock");
//   }));
//   EXPECT_EQ(velk_test::panic_message([&] { (void)v[9]; }),
//             "index out of bounds: the len is 3 but the index is 9");
#pragma once

#include <optional>
#include <string>
#include <thread>

#include "std/src/panic/catch_unwind.h"
#include "std/src/panic/panic_hook_info.h"
#include "std/src/panicking/hook.h"
#include "std/src/panicking/payloads.h"

namespace velk_test {

// Runs `f()` on a new thread and waits for it; returns whether a panic
// unwound out of `f`. The panic ends at the thread's catch point.
template <class F> bool panics_on_a_thread(F &&f) {
  bool panicked = false;
  std::thread([&] {
    panicked = velk::std::panic::catch_unwind(static_cast<F &&>(f)).is_err();
  }).join();
  return panicked;
}

// Runs `f()`; the text of the panic that unwound out of it ("Box<dyn Any>"
// for a payload that is not a string), or nothing when it returned.
template <class F> std::optional<std::string> panic_message(F &&f) {
  auto r = velk::std::panic::catch_unwind(static_cast<F &&>(f));
  if (r.is_ok())
    return std::nullopt;
  velk::Str text = velk::std::panicking::payload_as_str(r.error_ref().as_ref());
  return std::string(text.as_ptr(), text.len());
}

// What catch_panic saw of a panic: its text and where it was raised.
struct CaughtPanic {
  std::string message;
  std::string file;
  unsigned line = 0;
};

// Runs `f()` with a hook that records the panic instead of reporting it
// (the hook before it comes back after); the panic that unwound out of `f`,
// or nothing when it returned. Only for panics of the calling thread.
template <class F> std::optional<CaughtPanic> catch_panic(F &&f) {
  namespace panicking = velk::std::panicking;
  CaughtPanic seen;
  panicking::PanicHook previous = panicking::take_hook();
  panicking::set_hook(panicking::PanicHook::from(
      [at = &seen](const velk::std::panic::PanicHookInfo &info) {
        at->file.assign(info.location->file, info.location->file_len);
        at->line = info.location->line;
      }));
  auto r = velk::std::panic::catch_unwind(static_cast<F &&>(f));
  panicking::set_hook(static_cast<panicking::PanicHook &&>(previous));
  if (r.is_ok())
    return std::nullopt;
  velk::Str text = panicking::payload_as_str(r.error_ref().as_ref());
  seen.message.assign(text.as_ptr(), text.len());
  return seen;
}

} // namespace velk_test
