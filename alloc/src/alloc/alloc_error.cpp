// The display forms of the allocation errors.
#include "alloc/src/alloc/alloc_error.h"

#include "core/src/fmt/formatter.h"

namespace velk::core::fmt {

Result Display<alloc::alloc::AllocError>::fmt(const alloc::alloc::AllocError &e,
                                              Formatter &f) {
  return f.write_str(e.message());
}

Result Display<alloc::alloc::TryReserveError>::fmt(
    const alloc::alloc::TryReserveError &e, Formatter &f) {
  return f.write_str(e.message());
}

} // namespace velk::core::fmt
