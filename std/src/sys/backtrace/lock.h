// The process-wide backtrace lock: held while a panic report or a backtrace
// is written, so that the output of two threads does not interleave.
//
//   {
//     BacktraceLock guard = backtrace::lock();
//     ... write the report ...
//   }                                   // released here
#pragma once

#include "std/src/sys/sync/mutex/futex.h"

namespace velk::std::sys::backtrace {

// Holds the lock until destroyed.
class [[nodiscard]] BacktraceLock {
public:
  explicit BacktraceLock(sync::mutex::futex::Mutex &mutex) : held(&mutex) {}
  BacktraceLock(const BacktraceLock &) = delete;
  BacktraceLock &operator=(const BacktraceLock &) = delete;
  ~BacktraceLock() { held->unlock(); }

private:
  sync::mutex::futex::Mutex *held;
};

// Takes the lock, waiting for another thread's report to end. Not
// reentrant: a thread that holds it and asks again waits forever.
[[nodiscard]] BacktraceLock lock();

} // namespace velk::std::sys::backtrace
