// Identifying the calling thread to a channel without its thread handle.
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"

namespace velk::std::sync::mpmc::waker {

// A number unique to the calling thread among the threads alive now: the
// address of a thread-local marker byte. Channels use it to tell whether a
// waiting operation belongs to the thread that could complete it. Never 0.
[[nodiscard]] VELK_EXPORT usize current_thread_id();

} // namespace velk::std::sync::mpmc::waker
