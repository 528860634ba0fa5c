// The panic runtime: the handler every panic reaches, the panic with an
// unformatted payload, and the entry point that runs the hook and starts
// unwinding.
//
//   panicking::begin_panic("explicit panic", Location::caller());
//
// The hook is managed in std/src/panicking/hook.h, the counters in
// std/src/panicking/panic_count.h, the payload kinds in
// std/src/panicking/payloads.h.
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/panic/location.h"
#include "core/src/panic/panic_payload.h"
#include "core/src/str/str.h"

namespace velk::std::panicking {

// Raises a panic whose payload is `message` itself, as a `Str`: the hook
// runs, then the panic unwinds.
[[noreturn]] VELK_EXPORT void begin_panic(
    Str message,
    const core::panic::Location &location = core::panic::Location::caller());

// `begin_panic` reporting a location inside the library.
using EmptyPanicFn = void (*)(Str message);
VELK_EXPORT extern const EmptyPanicFn EMPTY_PANIC;

// Counts the panic, runs the hook, then unwinds with `payload` (or aborts
// when `can_unwind` is false). A panic while the thread runs the hook, and
// any panic once the always-abort flag is set, aborts before any hook with
// its own message.
[[noreturn]] void panic_with_hook(core::panic::PanicPayload *payload,
                                  const core::panic::Location &location,
                                  bool can_unwind, bool force_no_backtrace);

} // namespace velk::std::panicking

// The frame a panic report runs inside: the short form of a backtrace ends
// here. Calls `body(context)`, which does not return.
extern "C" [[noreturn]] void __velk_end_short_backtrace(void (*body)(void *),
                                                        void *context);
