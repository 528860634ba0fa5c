// The identity of the main thread: the thread that ran the runtime's
// start-up. Its handle reports the name "main" because its id matches.
#pragma once

#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/sync/atomic.h"
#include "std/src/thread/thread_id.h"

namespace velk::std::thread::main_thread {

// The main thread's id number, 0 until start-up records it. Written once,
// before any other thread of the program exists.
extern constinit Atomic<u64> MAIN;

// The main thread's id, or None before start-up recorded it (for example in
// a program whose entry point is not the runtime's).
[[nodiscard]] Option<ThreadId> get();

// Records `id` as the main thread's; called by start-up only.
void set(ThreadId id);

} // namespace velk::std::thread::main_thread
