// The debug form of the poisoning condition variable.
#include "std/src/sync/poison/condvar.h"

namespace velk::core::fmt {

// The notification counter means nothing to a reader, so no field is shown.
Result Debug<std::sync::poison::condvar::Condvar>::fmt(
    const std::sync::poison::condvar::Condvar &, Formatter &f) {
  return f.debug_struct("Condvar").finish_non_exhaustive();
}

} // namespace velk::core::fmt
