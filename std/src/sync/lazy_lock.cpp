// The panic of a shared lazy value whose constructor panicked.
#include "std/src/sync/lazy_lock.h"

#include "core/src/panicking.h"

namespace velk::std::sync::lazy_lock {

void panic_poisoned(const core::panic::Location &location) {
  core::panicking::panic("LazyLock instance has previously been poisoned",
                         location);
}

} // namespace velk::std::sync::lazy_lock
