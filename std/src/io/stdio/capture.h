// Output capture: a per-thread sink that takes what the thread prints to
// standard output or standard error, and the panic report, in place of the
// real streams. Test harnesses install one per test thread.
//
//   LocalStream sink = new_capture();
//   Option<LocalStream> previous = set_output_capture(Some(sink.clone()));
//   velk::println<"hello">();            // lands in sink, not on descriptor 1
//   (void)set_output_capture(static_cast<Option<LocalStream> &&>(previous));
//   Vec<u8> text = sink->take();          // "hello\n"
//
// A sink is shared by reference counting, so several threads (a test's own
// and the threads it spawns) may write into the same one; each write holds
// the sink's lock for its duration.
#pragma once

#include "alloc/src/sync/arc.h"
#include "alloc/src/vec/vec.h"
#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/sync/atomic.h"
#include "std/src/sync/poison/mutex.h"
#include "std/src/thread/local.h"

namespace velk::std::io::stdio {

// The bytes a capture has collected, behind their lock.
class CaptureBuffer {
public:
  CaptureBuffer() = default;
  CaptureBuffer(const CaptureBuffer &) = delete;
  CaptureBuffer &operator=(const CaptureBuffer &) = delete;

  // The bytes, locked for the caller; a lock poisoned by a panic of another
  // writer is taken anyway.
  [[nodiscard]] VELK_EXPORT sync::MutexGuard<Vec<u8>> lock() const;
  // The collected bytes, leaving the buffer empty.
  [[nodiscard]] VELK_EXPORT Vec<u8> take() const;

private:
  mutable sync::Mutex<Vec<u8>> bytes;
};

// A capture sink as the per-thread slot holds it.
using LocalStream = Arc<CaptureBuffer>;

// A new, empty sink.
[[nodiscard]] VELK_EXPORT LocalStream new_capture();

// Set once the first capture is installed anywhere in the process, and
// never cleared: until then printing skips the per-thread slot.
extern constinit Atomic<bool> OUTPUT_CAPTURE_USED;

// Installs `sink` (or removes the capture, with None) on the calling thread
// and returns the sink it replaces. With None in a process that never
// captured, returns None without touching the thread's slot. Panics with
// "cannot access a Thread Local Storage value during or after destruction:
// AccessError" (after dropping `sink`) when called while the thread's
// local data is being torn down.
VELK_EXPORT Option<LocalStream> set_output_capture(
    Option<LocalStream> sink,
    const core::panic::Location &location = core::panic::Location::caller());

// Like set_output_capture, but reports the torn-down slot as AccessError
// (after dropping `sink`) instead of panicking.
[[nodiscard]] VELK_EXPORT
    core::result::Result<Option<LocalStream>, thread::local::AccessError>
    try_set_output_capture(Option<LocalStream> sink);

// Renders `args` into the calling thread's capture and returns true, or
// returns false when the thread has none (or its slot is torn down). The
// sink is out of the slot while it is written, so a print made while
// rendering goes to the real stream instead of back into the capture; a
// sink installed meanwhile is dropped when this one goes back.
[[nodiscard]] bool
print_to_buffer_if_capture_used(const core::fmt::Arguments &args);

// The same protocol for writers that are not one Arguments (the panic
// report): calls `write(context, bytes)` with the capture's bytes locked,
// and returns false without calling it when the thread has no capture.
[[nodiscard]] bool write_to_capture(void (*write)(const void *context,
                                                  Vec<u8> &bytes),
                                    const void *context);

} // namespace velk::std::io::stdio
