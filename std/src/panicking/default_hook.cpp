// The default panic hook: the report on standard error.
#include "core/src/fmt/format_args.h"
#include "core/src/panic/location_fmt.h"
#include "core/src/sync/atomic.h"
#include "std/src/io/stdio/capture.h"
#include "std/src/panic/backtrace_style.h"
#include "std/src/panicking/hook.h"
#include "std/src/panicking/panic_count.h"
#include "std/src/panicking/payloads.h"
#include "std/src/panicking/raw_report.h"
#include "std/src/sys/backtrace/lock.h"
#include "std/src/sys/thread/posix/current_os_id.h"
#include "std/src/thread/current.h"

namespace velk::std::panicking {

using panic::BacktraceStyle;

// Cleared by the first report that prints the note, so that only one does.
static constinit Atomic<bool> FIRST_PANIC{true};

static Option<BacktraceStyle> style_for(const panic::PanicHookInfo &info) {
  if (info.force_no_backtrace)
    return None;
  // A panic while this thread unwinds from another: the frames tell which
  // destructor panicked.
  if (panic_count::get_count() >= 2)
    return Some(BacktraceStyle::Full);
  return panic::get_backtrace_style();
}

namespace {
// What the report says, for whichever sink takes it.
struct Report {
  Str name;
  u64 tid;
  const core::panic::Location *location;
  Str text;
  // The one-time note on how to see a backtrace, or empty.
  Str note;
};

// Appends to a test's captured bytes; never fails.
struct CaptureSink {
  Vec<u8> *bytes;
  core::fmt::Result write_str(Str s) {
    bytes->extend_from_slice(s.as_bytes());
    return Ok();
  }
};
} // namespace

template <class Sink> static void render(Sink &out, const Report &r) {
  (void)velk::write<"\nthread '{}' ({}) panicked at {}:\n{}\n">(
      out, r.name, r.tid, *r.location, r.text);
}

static void write_to_capture_bytes(const void *context, Vec<u8> &bytes) {
  const Report &r = *static_cast<const Report *>(context);
  CaptureSink sink{&bytes};
  render(sink, r);
  (void)sink.write_str(r.note);
}

// The report's first lines on standard error. Collected on the stack and
// written in one call when they fit, so that they reach standard error
// whole; else formatted straight into the writer.
static void write_to_stderr(const Report &r) {
  ReportBuffer buffer;
  core::fmt::Result fits =
      velk::write<"\nthread '{}' ({}) panicked at {}:\n{}\n">(
          buffer, r.name, r.tid, *r.location, r.text);
  RawStderr out;
  if (fits.is_ok())
    buffer.write_to_stderr();
  else
    render(out, r);
  (void)out.write_str(r.note);
}

static constexpr Str BACKTRACE_NOTE =
    "note: run with `VELK_BACKTRACE=1` environment variable to display a "
    "backtrace\n";

void default_hook(const panic::PanicHookInfo &info) {
  Option<BacktraceStyle> style = style_for(info);
  sys::backtrace::BacktraceLock guard = sys::backtrace::lock();
  Option<Str> name = thread::current::name_without_handle();
  Report report{name.is_some() ? *name : Str("<unnamed>"),
                sys::thread::posix::current_os_id(), info.location,
                payload_as_str(info.payload), Str()};
  if (style.is_some()) {
    switch (*style) {
    case BacktraceStyle::Short:
    case BacktraceStyle::Full:
      // FIXME(backtrace): the frames, in the short or the full form. The
      // style is chosen and kept already; until the stack walker exists no
      // frame is printed.
      break;
    case BacktraceStyle::Off:
      if (FIRST_PANIC.exchange(false, atomic::Relaxed))
        report.note = BACKTRACE_NOTE;
      break;
    }
  }
  // A test's output capture takes the report in place of standard error.
  if (io::stdio::write_to_capture(&write_to_capture_bytes, &report))
    return;
  write_to_stderr(report);
}

} // namespace velk::std::panicking
