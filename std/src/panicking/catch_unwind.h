// What a catch point does with the exception the unwinder delivered.
#pragma once

#include "alloc/src/boxed/any.h"
#include "core/src/macros/attributes.h"

namespace velk::std::panicking::catch_unwind {

// The owned payload of the caught panic `exception`, whose exception object
// is freed; the calling thread's panic ends (the counters drop by one). An
// exception that is not this runtime's panic ends the process with "fatal
// runtime error: Velk cannot catch foreign exceptions, aborting".
[[nodiscard]] VELK_EXPORT velk::alloc::boxed::BoxAny cleanup(void *exception);

} // namespace velk::std::panicking::catch_unwind
