// Making sure descriptors 0, 1 and 2 exist before the program runs.
#pragma once

namespace velk::std::sys::pal::posix {

// Opens /dev/null (read-write, one open shared through dup) on each of the
// descriptors 0, 1 and 2 that is closed, so that nothing the program opens
// later lands on a standard descriptor by accident. Descriptors that are open
// are left alone; the ones opened here stay open for the life of the process.
// Aborts without a message when the check fails unexpectedly or /dev/null
// cannot be opened: no standard stream can be trusted at that point.
void sanitize_standard_fds();

} // namespace velk::std::sys::pal::posix
