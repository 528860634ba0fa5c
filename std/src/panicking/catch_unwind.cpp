// What a catch point does with the exception the unwinder delivered.
#include "std/src/panicking/catch_unwind.h"

#include "std/src/panicking/panic_count.h"
#include "std/src/sys/panic_unwind/imp.h"

namespace velk::std::panicking::catch_unwind {

velk::alloc::boxed::BoxAny cleanup(void *exception) {
  const core::any::RawAny cause = __velk_panic_cleanup(exception);
  panic_count::decrease();
  return velk::alloc::boxed::BoxAny::from_raw(cause);
}

} // namespace velk::std::panicking::catch_unwind
