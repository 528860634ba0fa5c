// Stack-overflow detection: the parts that start-up and shutdown call.
#include "std/src/sys/pal/posix/stack_overflow.h"

namespace velk::std::sys::pal::posix::stack_overflow {

void init() {}

void cleanup() {}

Handler make_handler(bool /*main_thread*/, const u8 * /*name*/) {
  return Handler{nullptr};
}

void drop_handler(Handler /*handler*/) {}

} // namespace velk::std::sys::pal::posix::stack_overflow
