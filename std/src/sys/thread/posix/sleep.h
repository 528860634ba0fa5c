// Putting the calling thread to sleep, and giving up its time slice.
#pragma once

#include "core/src/primitive.h"
#include "core/src/time.h"
#include "std/src/sys/pal/posix/time.h"

namespace velk::std::sys::thread::posix {

// Sleeps for at least `duration`, however many signals interrupt it. A
// zero duration returns at once, without a system call.
void sleep(core::time::Duration duration);

// Sleeps until the monotonic clock reads at least `deadline`; returns at
// once for a deadline that has passed.
void sleep_until(const pal::posix::time::Timespec &deadline);

// Lets the scheduler run another thread.
void yield_now();

} // namespace velk::std::sys::thread::posix
