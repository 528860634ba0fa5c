// Panics: raising one, catching one with catch_unwind, resuming it, the
// panic hook that reports it, and the payload it carries.
//
//   auto caught = velk::std::panic::catch_unwind(
//       [] { velk::core::panicking::panic("gave up"); });
//   if (caught.is_err())
//     velk::println<"caught: {}">(              // "caught: gave up"
//         velk::std::panicking::payload_as_str(caught.error_ref().as_ref()));
//
// The default hook writes "thread '<name>' (<id>) panicked at <file>:<line>"
// and the message to standard error; take_hook and set_hook replace it. A
// panic that passes a function that must not unwind ends the process.
#pragma once

#include "core/src/macros/panic.h"
#include "core/src/panic/location.h"
#include "core/src/panic/panic_info.h"
#include "core/src/panicking.h"
#include "std/src/panic/abort_on_unwind.h"
#include "std/src/panic/backtrace_style.h"
#include "std/src/panic/catch_unwind.h"
#include "std/src/panic/panic_hook_info.h"
#include "std/src/panic/resume_unwind.h"
#include "std/src/panicking.h"
#include "std/src/panicking/hook.h"
#include "std/src/panicking/payloads.h"
