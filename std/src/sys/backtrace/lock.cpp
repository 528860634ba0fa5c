// The process-wide backtrace lock.
#include "std/src/sys/backtrace/lock.h"

namespace velk::std::sys::backtrace {

static constinit sync::mutex::futex::Mutex LOCK;

BacktraceLock lock() {
  LOCK.lock();
  return BacktraceLock(LOCK);
}

} // namespace velk::std::sys::backtrace
