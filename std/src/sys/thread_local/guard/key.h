// The guard key: one POSIX thread-specific key for the whole process, whose
// destructor is the library's hook into every thread's exit.
//
// A thread that needs work done at its exit (the fallback destructor list,
// the release of its thread handle) calls `enable`; the C library then calls
// `run` when that thread exits.
#pragma once

#include "core/src/primitive.h"
#include "core/src/sync/atomic.h"

namespace velk::std::sys::thread_local_::guard::key {

// Makes sure the guard key exists and that the calling thread has a
// non-null value for it, so that `run` is called when the thread exits.
// Running out of keys is a fatal runtime error.
void enable();

// Work of the layers above for the exit of every thread that called
// `enable`, run after the fallback destructors (the thread module releases
// the thread's handle here). Set once, before the first `enable` that needs
// it; later calls with the same hook change nothing.
using ExitHook = void (*)();
void set_exit_hook(ExitHook hook);

// The guard key's destructor, called by the C library at the exit of every
// thread that called `enable`: runs the thread's fallback destructors, then
// the exit hook.
void run(void *ignored);

namespace detail {

// The key, or KEY_SENTVAL before it has been created. Created at most once
// per process and never deleted.
inline constexpr usize KEY_SENTVAL = 0;
extern constinit Atomic<usize> KEY;

// The key operations `create_key` is built on, so that tests can hand it
// keys the C library would give only in rare conditions.
struct KeyOps {
  // Creates a key with destructor `run`; false when no key is left.
  bool (*create)(usize *key);
  void (*destroy)(usize key);
};

// The key stored in `key`, created and published by a compare-and-swap if
// there is none yet. A new key that happens to be KEY_SENTVAL cannot be
// stored, so it is swapped for a second one. A thread that loses the race
// to publish deletes its own key and uses the winner's.
usize create_key(Atomic<usize> &key, const KeyOps &ops);

} // namespace detail

} // namespace velk::std::sys::thread_local_::guard::key
