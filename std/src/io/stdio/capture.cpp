// The per-thread capture slot and the protocol around it.
#include "std/src/io/stdio/capture.h"

#include "core/src/fmt/formatter.h"
#include "std/src/sys/thread_local/output_capture.h"

namespace velk::std::io::stdio {

using thread::local::AccessError;

constinit Atomic<bool> OUTPUT_CAPTURE_USED{false};

sync::MutexGuard<Vec<u8>> CaptureBuffer::lock() const {
  auto locked = bytes.lock();
  if (locked.is_ok())
    return static_cast<decltype(locked) &&>(locked).take_value();
  return static_cast<decltype(locked) &&>(locked).take_error().into_inner();
}

Vec<u8> CaptureBuffer::take() const {
  sync::MutexGuard<Vec<u8>> guard = lock();
  Vec<u8> out = static_cast<Vec<u8> &&>(*guard);
  *guard = Vec<u8>();
  return out;
}

LocalStream new_capture() { return LocalStream::make(); }

core::result::Result<Option<LocalStream>, AccessError>
try_set_output_capture(Option<LocalStream> sink) {
  if (sink.is_none() && !OUTPUT_CAPTURE_USED.load(atomic::Relaxed))
    return Ok(Option<LocalStream>());
  OUTPUT_CAPTURE_USED.store(true, atomic::Relaxed);
  Option<LocalStream> *slot = sys::thread_local_::output_capture::slot();
  if (slot == nullptr)
    return Err(AccessError{}); // `sink` is dropped on the way out
  Option<LocalStream> previous = slot->take();
  *slot = static_cast<Option<LocalStream> &&>(sink);
  return Ok(static_cast<Option<LocalStream> &&>(previous));
}

Option<LocalStream> set_output_capture(Option<LocalStream> sink,
                                       const core::panic::Location &location) {
  auto swapped =
      try_set_output_capture(static_cast<Option<LocalStream> &&>(sink));
  if (swapped.is_err())
    thread::local::panic_access_error(location);
  return static_cast<decltype(swapped) &&>(swapped).take_value();
}

// Takes the sink out of the slot for the duration of one write.
static Option<LocalStream> take_capture() {
  if (!OUTPUT_CAPTURE_USED.load(atomic::Relaxed))
    return None;
  Option<LocalStream> *slot = sys::thread_local_::output_capture::slot();
  if (slot == nullptr)
    return None;
  return slot->take();
}

// Puts the sink back; whatever was installed while it was out is dropped.
// The slot cannot have been torn down meanwhile: teardown runs only when
// the thread's code is done.
static void restore_capture(LocalStream sink) {
  Option<LocalStream> *slot = sys::thread_local_::output_capture::slot();
  if (slot == nullptr)
    return;
  *slot = Some(static_cast<LocalStream &&>(sink));
}

bool write_to_capture(void (*write)(const void *context, Vec<u8> &bytes),
                      const void *context) {
  Option<LocalStream> sink = take_capture();
  if (sink.is_none())
    return false;
  {
    sync::MutexGuard<Vec<u8>> bytes = (*sink)->lock();
    write(context, *bytes);
  }
  restore_capture(static_cast<Option<LocalStream> &&>(sink).unwrap());
  return true;
}

namespace {
// Appends rendered text to the captured bytes; never fails.
struct VecSink {
  Vec<u8> *bytes;
  core::fmt::Result write_str(Str s) {
    bytes->extend_from_slice(s.as_bytes());
    return Ok();
  }
};
} // namespace

static void render_arguments(const void *context, Vec<u8> &bytes) {
  VecSink sink{&bytes};
  (void)core::fmt::write(core::fmt::Write::from(sink),
                         *static_cast<const core::fmt::Arguments *>(context));
}

bool print_to_buffer_if_capture_used(const core::fmt::Arguments &args) {
  if (!OUTPUT_CAPTURE_USED.load(atomic::Relaxed))
    return false;
  return write_to_capture(&render_arguments, &args);
}

} // namespace velk::std::io::stdio
