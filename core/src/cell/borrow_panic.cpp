// The panics of a RefCell borrowed against its rules.
#include "core/src/cell/borrow_panic.h"

#include "core/src/panicking.h"

namespace velk::core::cell {

void panic_already_borrowed(const panic::Location &location) {
  panicking::panic("RefCell already borrowed", location);
}

void panic_already_mutably_borrowed(const panic::Location &location) {
  panicking::panic("RefCell already mutably borrowed", location);
}

} // namespace velk::core::cell
