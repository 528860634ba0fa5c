// The end of a shared pointer whose owner count ran out of range.
#include "alloc/src/sync/arc.h"

#include "core/src/panicking.h"

namespace velk::alloc::sync::detail {

// The count is already past its limit, so nothing may run that could drop
// or clone an owner again: the report does not unwind.
void refcount_overflow() {
  core::panicking::panic_nounwind_nobacktrace("Arc counter overflow");
}

} // namespace velk::alloc::sync::detail
