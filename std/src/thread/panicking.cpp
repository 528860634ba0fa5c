// Whether the calling thread is unwinding from a panic.
#include "std/src/thread/panicking.h"

namespace velk::std::thread {

// Panics do not unwind yet: every panic ends the process before any guard
// could observe it, so no thread is ever seen panicking. The unwinding panic
// machinery replaces this with a read of the thread's panic count.
bool panicking() { return false; }

} // namespace velk::std::thread
