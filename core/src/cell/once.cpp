// The panic of a single-threaded cell filled from inside its own initialiser.
#include "core/src/cell/once.h"

#include "core/src/panicking.h"

namespace velk::core::cell::once {

void panic_reentrant_init(const panic::Location &location) {
  panicking::panic("reentrant init", location);
}

} // namespace velk::core::cell::once
