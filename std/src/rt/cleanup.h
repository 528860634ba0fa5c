// The runtime's shutdown work, run at most once per process.
#pragma once

#include "std/src/sync/once.h"

namespace velk::std::rt {

// Guards the shutdown work so that it runs at most once per process.
extern constinit sync::Once CLEANUP;

// Runs the shutdown work unless it already ran: flushes standard output and
// leaves it unbuffered, and releases the main thread's alternate signal
// stack. A caller that arrives while another thread runs it waits until it is
// done; later callers return at once. Both a returning `main` and
// std::process::exit come through here.
void cleanup();

} // namespace velk::std::rt
