// The poison flag's link to the thread's panic state, and the texts of the
// poison errors.
#include "std/src/sync/poison/poison.h"

#include "std/src/thread/panicking.h"

namespace velk::std::sync::poison {

Guard Flag::guard() { return guard_at(thread::panicking()); }

void Flag::done(const Guard &guard) { done_at(guard, thread::panicking()); }

core::fmt::Result write_poisoned(core::fmt::Formatter &f) {
  return f.pad(POISONED_TEXT);
}

core::fmt::Result write_would_block(core::fmt::Formatter &f) {
  return f.pad(WOULD_BLOCK_TEXT);
}

// The guard inside is not shown: its data may be in whatever half-updated
// state the panic left it.
core::fmt::Result debug_poison_error(core::fmt::Formatter &f) {
  return f.write_str("PoisonError { .. }");
}

core::fmt::Result debug_try_lock_error(bool would_block,
                                       core::fmt::Formatter &f) {
  return f.write_str(would_block ? Str("WouldBlock") : Str("Poisoned(..)"));
}

} // namespace velk::std::sync::poison
