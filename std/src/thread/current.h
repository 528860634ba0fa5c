// The calling thread's own handle: made on first use, or installed before
// that by the code that starts the thread, and released at thread exit.
//
//   Thread me = current::current();   // the same record on every call
//   me.id() == current::id::get_or_init(); // true
//
//   // in a new thread, before anything asks for the handle:
//   Result<Unit, Thread> r = current::set_current(handle_made_by_parent);
//
// Each thread keeps one word, CURRENT: NONE (no handle yet), BUSY (the
// handle is being made), DESTROYED (the thread's local data is gone), or
// the address of the handle's record, holding one reference of its own.
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/str/str.h"
#include "std/src/thread/thread.h"

namespace velk::std::thread::current {

inline constexpr usize NONE = 0;
inline constexpr usize BUSY = 1;
inline constexpr usize DESTROYED = 2;

// The calling thread's handle, made (unnamed, with the thread's id) on first
// use. Asking for it while it is being made, which only a global allocator
// that asks for it can do, is a fatal runtime error; asking after the
// thread's local data was destroyed panics with "use of
// std::thread::current() is not possible after the thread's local data has
// been destroyed".
[[nodiscard]] VELK_EXPORT Thread current();

// The slow path of `current` for the word `state` (NONE, BUSY or
// DESTROYED): makes and installs the handle, or fails as `current` says.
[[nodiscard]] Thread init_current(usize state);

// As `current`, except that after the thread's local data was destroyed it
// returns a new unnamed handle with the thread's id, installed nowhere.
[[nodiscard]] VELK_EXPORT Thread current_or_unnamed();

// Installs `thread` as the calling thread's handle. Refused, with the handle
// given back, when the thread already has a handle (or had one), or when
// the thread already has an id and it is not the handle's; a thread without
// an id takes the handle's.
[[nodiscard]] Result<Unit, Thread> set_current(Thread thread);

// The calling thread's name for a report, found without making a handle:
// the name its handle gives when it has one, else "main" when its id is the
// main thread's, else None.
[[nodiscard]] Option<Str> name_without_handle();

// The kernel thread id of the calling thread.
[[nodiscard]] VELK_EXPORT u64 current_os_id();

// Releases the calling thread's handle at its exit: the word becomes
// DESTROYED and its reference is dropped. NONE and BUSY stay as they are.
void drop_current();

} // namespace velk::std::thread::current
