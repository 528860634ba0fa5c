// Raw, unbuffered writes to the standard-error descriptor, for the paths that
// may not allocate or lock (fatal errors, the out-of-memory line, panics
// before the standard streams exist).
#pragma once

#include "core/src/primitive.h"
#include "core/src/slice/slice.h"
#include "core/src/str/str.h"

namespace velk::std::sys::stdio {

// Writes the parts to descriptor 2 as one gathered write, continuing after
// short writes and EINTR. A closed descriptor (EBADF) counts as success.
// Returns false on any other error.
bool write_stderr_raw(Slice<const Str> parts);

} // namespace velk::std::sys::stdio
