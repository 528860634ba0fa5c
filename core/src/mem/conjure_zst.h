// The panic of conjuring a value of a type that is not zero-sized.
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/panic/location.h"
#include "core/src/str/str.h"

namespace velk::core::mem {

// "mem::conjure_zst invoked on type {type_name}"; unwinds.
[[noreturn]] VELK_EXPORT void
conjure_zst_failed(Str type_name,
                   const panic::Location &location = panic::Location::caller());

} // namespace velk::core::mem
