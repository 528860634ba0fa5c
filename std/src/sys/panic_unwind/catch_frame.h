// The frame that catches panics: the one place where an unwinding panic
// stops. Written in assembly (one file per architecture) so that its
// personality is velk_eh_personality and its language-specific data marks
// the call as a catch, whatever compiler builds the rest.
//
//   if (__velk_try(run, &state, caught) != 0) { /* caught() ran */ }
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"

extern "C" {

// Calls `body(data)` and returns 0 when it returns. When an exception
// unwinds out of `body` (a Velk panic or any other), the frames in between
// are cleaned up, `on_catch(data, exception)` is called with the exception
// object's address, and 1 is returned. `on_catch` must not unwind: it runs
// outside the covered call, so an exception leaving it finds no handler.
VELK_EXPORT velk::i32 __velk_try(void (*body)(void *data), void *data,
                                 void (*on_catch)(void *data, void *exception));

} // extern "C"
