// One-time cells for a single thread: OnceCell, set at most once, and
// LazyCell, computed on first use. The thread-safe forms are in
// velk/sync.h (OnceLock, LazyLock).
//
//   velk::core::cell::OnceCell<int> once;
//   int v = once.get_or_init([] { return 5; });  // 5; later calls keep it
#pragma once

#include "core/src/cell/lazy.h"
#include "core/src/cell/once.h"
