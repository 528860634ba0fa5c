// The panic of an inconsistent comparison.
#include "core/src/slice/sort/shared/smallsort.h"

#include "core/src/panicking.h"

namespace velk::core::slice::sort::shared::smallsort {

void panic_on_ord_violation() {
  panicking::panic("user-provided comparison function does not correctly "
                   "implement a total order");
}

} // namespace velk::core::slice::sort::shared::smallsort
