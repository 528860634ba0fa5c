// The per-thread output-capture slot.
#include "std/src/sys/thread_local/output_capture.h"

#include "std/src/sys/thread_local/native/eager.h"

namespace velk::std::sys::thread_local_::output_capture {

// Gives each thread its own optional stream, constant-initialised and reached from other files
// only through `slot()`.
static constinit thread_local native::EagerStorage<
    Option<io::stdio::LocalStream>>
    OUTPUT_CAPTURE;

// The pointer is into the calling thread's storage, so it must not outlive that thread; check for
// null first.
Option<io::stdio::LocalStream> *slot() { return OUTPUT_CAPTURE.get(); }

} // namespace velk::std::sys::thread_local_::output_capture
