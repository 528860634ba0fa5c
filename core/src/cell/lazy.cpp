// The panic of a single-threaded lazy value whose constructor did not finish.
#include "core/src/cell/lazy.h"

#include "core/src/panicking.h"

namespace velk::core::cell::lazy {

void panic_poisoned(const panic::Location &location) {
  panicking::panic("LazyCell instance has previously been poisoned", location);
}

} // namespace velk::core::cell::lazy
