// What a thread does to itself: park until unparked, sleep, or let another
// thread run.
//
//   std::thread::park_timeout(Duration::from_millis(10)); // or until unpark
//   std::thread::sleep(Duration::from_secs(1));           // a whole second
//   std::thread::sleep_until(Instant::now() + step);
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/time.h"
#include "std/src/time.h"

namespace velk::std::thread {

// Blocks until the calling thread's token is granted (Thread::unpark),
// consuming it; may return spuriously. Makes the thread's handle if it
// has none. A panic inside, which only the teardown of the thread's local
// data can cause, ends the process with "fatal runtime error: an
// irrecoverable error occurred while synchronizing threads, aborting".
VELK_EXPORT void park();
// As park, giving up after `timeout`.
VELK_EXPORT void park_timeout(core::time::Duration timeout);
// As park_timeout, for `ms` milliseconds.
VELK_EXPORT void park_timeout_ms(u32 ms);

// Sleeps for at least `duration`, also when signals interrupt the sleep. A
// zero duration returns at once.
VELK_EXPORT void sleep(core::time::Duration duration);
// As sleep, for `ms` milliseconds.
VELK_EXPORT void sleep_ms(u32 ms);
// Sleeps until `deadline` has passed; returns at once for a past deadline.
VELK_EXPORT void sleep_until(time::Instant deadline);
// Lets the scheduler run another thread.
VELK_EXPORT void yield_now();

} // namespace velk::std::thread
