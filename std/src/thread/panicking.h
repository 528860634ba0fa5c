// Whether the calling thread is unwinding from a panic.
#pragma once

#include "core/src/macros/attributes.h"

namespace velk::std::thread {

// True while the calling thread unwinds from a panic. Guards consult it to
// decide whether to poison what they protect.
[[nodiscard]] VELK_EXPORT bool panicking();

} // namespace velk::std::thread
