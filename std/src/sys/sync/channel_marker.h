// The per-thread marker byte whose address identifies a thread to the
// message channels.
#pragma once

#include "core/src/primitive.h"

namespace velk::std::sys::sync::channel_marker {

// The address of the calling thread's marker: distinct for every thread
// alive at the same time, never null, and valid from thread start to exit.
[[nodiscard]] const u8 *address();

} // namespace velk::std::sys::sync::channel_marker
