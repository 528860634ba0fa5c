// The per-thread slot that holds the calling thread's output capture.
//
// The slot lives here, with the other thread-local state of the platform
// layer; std/src/io/stdio/capture.h gives it its meaning.
#pragma once

#include "core/src/option.h"
#include "std/src/io/stdio/capture.h"

namespace velk::std::sys::thread_local_::output_capture {

// The calling thread's slot, empty until a capture is installed; the first
// call of a thread registers the slot's destructor. Null once the thread's
// local data is being torn down.
[[nodiscard]] Option<io::stdio::LocalStream> *slot();

} // namespace velk::std::sys::thread_local_::output_capture
