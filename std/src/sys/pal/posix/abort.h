// Ending the process at once.
#pragma once

namespace velk::std::sys::pal::posix {

// The C library's abort(): SIGABRT, no cleanup, no message.
[[noreturn]] void abort_internal();

} // namespace velk::std::sys::pal::posix
