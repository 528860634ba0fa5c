// The per-thread list of thread-local destructors that the library runs
// itself, for C libraries that cannot run them at thread exit.
#pragma once

#include "core/src/primitive.h"

namespace velk::std::sys::thread_local_::destructors::list {

using Destructor = void (*)(void *data);

// Appends (data, destructor) to the calling thread's list and makes sure the
// guard key will call `run` when the thread exits. A registration made while
// the list is being grown (only an allocator that uses thread-locals with
// destructors can do that) is a fatal runtime error.
void register_(void *data, Destructor destructor);

// Runs the calling thread's listed destructors, the most recently
// registered first, including any that they register meanwhile, then frees
// the list. Panics with "RefCell already borrowed" if it finds the list in
// use.
void run();

// The number of destructors waiting on the calling thread, for tests.
[[nodiscard]] usize pending();

namespace detail {
// Marks the calling thread's list as in use or free, for tests of the
// fatal path.
void set_borrowed_for_tests(bool borrowed);
} // namespace detail

} // namespace velk::std::sys::thread_local_::destructors::list
