// Stack-overflow detection: the parts that start-up and shutdown call.
#include "std/src/sys/pal/unix/stack_overflow.h"

namespace velk::std::sys::pal::unix::stack_overflow {

void init() {}

void cleanup() {}

} // namespace velk::std::sys::pal::unix::stack_overflow
