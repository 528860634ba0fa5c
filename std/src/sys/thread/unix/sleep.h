// Putting the calling thread to sleep, and giving up its time slice.
#pragma once

#include "core/src/primitive.h"
#include "core/src/time.h"
#include "std/src/sys/pal/unix/time.h"

#pragma push_macro("unix")
#undef unix

namespace velk::std::sys::thread::unix {

// Sleeps for at least `duration`, however many signals interrupt it. A
// zero duration returns at once, without a system call.
void sleep(core::time::Duration duration);

// Sleeps until the monotonic clock reads at least `deadline`; returns at
// once for a deadline that has passed.
void sleep_until(const pal::unix::time::Timespec &deadline);

// Lets the scheduler run another thread.
void yield_now();

} // namespace velk::std::sys::thread::unix

#pragma pop_macro("unix")
