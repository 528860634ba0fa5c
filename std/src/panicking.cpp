// The panic handler and panic_with_hook.
#include "std/src/panicking.h"

#include "std/src/panic/resume_unwind.h"

#include "core/src/fmt/formatter.h"
#include "core/src/panic/location_fmt.h"
#include "core/src/panic/panic_info.h"
#include "std/src/panic/panic_hook_info.h"
#include "std/src/panicking/hook.h"
#include "std/src/panicking/panic_count.h"
#include "std/src/panicking/payloads.h"
#include "std/src/panicking/raw_report.h"
#include "std/src/process.h"
#include "std/src/sys/panic_unwind/imp.h"

namespace velk::std::panicking {

using core::panic::Location;
using core::panic::PanicPayload;

// The abort messages: each formatted in one pass through the raw writer,
// in as few writes as its length allows.
[[noreturn]] static void abort_always(PanicPayload *payload,
                                      const Location &location) {
  FlushingReport out;
  core::fmt::Formatter f(core::fmt::Write::from(out));
  (void)f.write_str("aborting due to panic at ");
  (void)core::fmt::Display<Location>::fmt(location, f);
  (void)f.write_str(":\n");
  (void)payload->display(f);
  (void)f.write_str("\n");
  out.flush();
  std::process::abort();
}

[[noreturn]] static void abort_in_hook(PanicPayload *payload,
                                       const Location &location) {
  Option<Str> text = payload->as_str();
  FlushingReport out;
  core::fmt::Formatter f(core::fmt::Write::from(out));
  (void)f.write_str("panicked at ");
  (void)core::fmt::Display<Location>::fmt(location, f);
  (void)f.write_str(":\n");
  (void)f.write_str(text.is_some() ? *text : Str(""));
  (void)f.write_str("\nthread panicked while processing panic. aborting.\n");
  out.flush();
  std::process::abort();
}

[[noreturn]] static void abort_nounwind() {
  RawStderr out;
  (void)out.write_str("thread caused non-unwinding panic. aborting.\n");
  std::process::abort();
}

void panic_with_hook(PanicPayload *payload, const Location &location,
                     bool can_unwind, bool force_no_backtrace) {
  Option<panic_count::MustAbort> must_abort = panic_count::increase(true);
  if (must_abort.is_some()) {
    if (*must_abort == panic_count::MustAbort::AlwaysAbort)
      abort_always(payload, location);
    abort_in_hook(payload, location);
  }

  panic::PanicHookInfo info{payload->get(), &location, can_unwind,
                            force_no_backtrace};
  run_hook(info);
  panic_count::finished_panic_hook();

  if (!can_unwind)
    abort_nounwind();
  velk_panic(payload);
}

namespace {
struct BeginPanicCall {
  Str message;
  const Location *location;
};
struct HandlerCall {
  const core::panic::PanicInfo *info;
};
} // namespace

static void run_begin_panic(void *context) {
  auto *call = static_cast<BeginPanicCall *>(context);
  BeginPanicPayload payload(call->message);
  panic_with_hook(&payload.base, *call->location, true, false);
}

void begin_panic(Str message, const Location &location) {
  BeginPanicCall call{message, &location};
  __velk_end_short_backtrace(&run_begin_panic, &call);
}

static void empty_panic(Str message) { begin_panic(message); }

constinit const EmptyPanicFn EMPTY_PANIC = &empty_panic;

// Chooses the payload: a message of one static piece, or none, needs no
// formatting and is never copied; anything else is formatted when first
// needed.
static void run_handler(void *context) {
  const core::panic::PanicInfo *info =
      static_cast<HandlerCall *>(context)->info;
  const core::fmt::Arguments &args = *info->message;
  if (args.args.len() == 0 && args.pieces.len() <= 1) {
    StaticStrPayload payload(args.pieces.len() == 1 ? args.pieces[0] : Str(""));
    panic_with_hook(&payload.base, *info->location, info->can_unwind,
                    info->force_no_backtrace);
  }
  FormatStringPayload payload(args);
  panic_with_hook(&payload.base, *info->location, info->can_unwind,
                  info->force_no_backtrace);
}

} // namespace velk::std::panicking

namespace velk::std::panic {

void resume_unwind(velk::alloc::boxed::BoxAny payload) {
  // Counted like any panic, but no hook runs: the thread is not marked as
  // in the hook, and the flag that makes panics abort is not consulted.
  (void)panicking::panic_count::increase(false);
  panicking::RewrapBox rewrap(
      static_cast<velk::alloc::boxed::BoxAny &&>(payload));
  velk_panic(&rewrap.base);
}

} // namespace velk::std::panic

extern "C" [[gnu::noinline]] void
__velk_end_short_backtrace(void (*body)(void *), void *context) {
  body(context);
  // Keeps this frame on the stack while body runs: no tail call.
  __asm__ volatile("" ::: "memory");
  __builtin_unreachable();
}

extern "C" VELK_EXPORT void
velk_begin_unwind(const velk::core::panic::PanicInfo *info) {
  velk::std::panicking::HandlerCall call{info};
  __velk_end_short_backtrace(&velk::std::panicking::run_handler, &call);
}
