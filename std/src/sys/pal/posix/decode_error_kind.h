// The mapping from OS error numbers to I/O error kinds.
#pragma once

#include "core/src/primitive.h"
#include "std/src/io/error/fwd.h"

namespace velk::std::sys::pal::posix {

// The kind of an OS error number. Numbers without a kind of their own,
// including 0, negative numbers and numbers no kernel issues, are
// `ErrorKind::Uncategorized`.
[[nodiscard]] io::error::ErrorKind
decode_error_kind(io::error::RawOsError code);

} // namespace velk::std::sys::pal::posix
