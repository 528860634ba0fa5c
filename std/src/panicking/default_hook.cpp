// The default panic hook: the report on standard error.
#include "core/src/cxx/atomic.h"
#include "core/src/fmt/format_args.h"
#include "core/src/panic/location_fmt.h"
#include "std/src/panic/backtrace_style.h"
#include "std/src/panicking/hook.h"
#include "std/src/panicking/panic_count.h"
#include "std/src/panicking/payloads.h"
#include "std/src/panicking/raw_report.h"
#include "std/src/sys/backtrace/lock.h"
#include "std/src/sys/thread/unix/current_os_id.h"
#include "std/src/thread/current.h"

namespace velk::std::panicking {

using panic::BacktraceStyle;

// Cleared by the first report that prints the note, so that only one does.
static constinit cxx::atomic<bool> FIRST_PANIC{true};

static Option<BacktraceStyle> style_for(const panic::PanicHookInfo &info) {
  if (info.force_no_backtrace)
    return None;
  // A panic while this thread unwinds from another: the frames tell which
  // destructor panicked.
  if (panic_count::get_count() >= 2)
    return Some(BacktraceStyle::Full);
  return panic::get_backtrace_style();
}

// The report's first lines. Collected on the stack and written in one call
// when they fit, so that they reach standard error whole; else formatted
// straight into the writer.
static void write_report(Str name, u64 tid, const core::panic::Location &loc,
                         Str text) {
  ReportBuffer buffer;
  core::fmt::Result r = velk::write<"\nthread '{}' ({}) panicked at {}:\n{}\n">(
      buffer, name, tid, loc, text);
  if (r.is_ok()) {
    buffer.write_to_stderr();
    return;
  }
  RawStderr out;
  (void)velk::write<"\nthread '{}' ({}) panicked at {}:\n{}\n">(out, name, tid,
                                                                loc, text);
}

void default_hook(const panic::PanicHookInfo &info) {
  Option<BacktraceStyle> style = style_for(info);
  Str text = payload_as_str(info.payload);
  // FIXME(output-capture): a test's output capture takes the report once
  // there is one; until then it goes to standard error.
  sys::backtrace::BacktraceLock guard = sys::backtrace::lock();
  Option<Str> name = thread::current::name_without_handle();
  write_report(name.is_some() ? *name : Str("<unnamed>"),
               sys::thread::unix::current_os_id(), *info.location, text);
  if (style.is_none())
    return;
  switch (*style) {
  case BacktraceStyle::Short:
  case BacktraceStyle::Full:
    // FIXME(backtrace): the frames, in the short or the full form. The
    // style is chosen and kept already; until the stack walker exists no
    // frame is printed.
    return;
  case BacktraceStyle::Off:
    if (FIRST_PANIC.exchange(false, cxx::memory_order_relaxed)) {
      RawStderr out;
      (void)out.write_str("note: run with `VELK_BACKTRACE=1` environment "
                          "variable to display a backtrace\n");
    }
    return;
  }
}

} // namespace velk::std::panicking
