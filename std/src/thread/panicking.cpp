// Whether the calling thread is unwinding from a panic.
#include "std/src/thread/panicking.h"

#include "std/src/panicking/panic_count.h"

namespace velk::std::thread {

bool panicking() { return !panicking::panic_count::count_is_zero(); }

} // namespace velk::std::thread
