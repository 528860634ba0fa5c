// The runtime's shutdown work, run at most once per process.
#pragma once

#include "core/src/cxx.h"
#include "core/src/primitive.h"

namespace velk::std::rt {

namespace detail {
// FIXME(once): the state of CLEANUP, a one-time cell of its own until
// std::sync::Once exists; then CLEANUP becomes that Once.
inline constexpr u32 CLEANUP_INCOMPLETE = 0;
inline constexpr u32 CLEANUP_RUNNING = 1;
inline constexpr u32 CLEANUP_COMPLETE = 2;
} // namespace detail

// Guards the shutdown work: incomplete, then running, then complete, once.
extern constinit cxx::atomic<u32> CLEANUP;

// Runs the shutdown work unless it already ran: flushes standard output and
// leaves it unbuffered, and releases the main thread's alternate signal
// stack. A caller that arrives while another thread runs it waits until it is
// done; later callers return at once. Both a returning `main` and
// std::process::exit come through here.
void cleanup();

} // namespace velk::std::rt
