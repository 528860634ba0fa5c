// The display forms of the allocation errors.
#include "alloc/src/alloc/alloc_error.h"

#include "core/src/fmt/formatter.h"
#include "core/src/fmt/num.h"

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

namespace velk::core::fmt {

Result Debug<alloc::alloc::AllocError>::fmt(const alloc::alloc::AllocError &,
                                            Formatter &f) {
  return f.write_str("AllocError");
}

// Prints the value of the `kind` field. It takes the whole error because the allocator case also
// needs `layout`.
static Result debug_kind(const alloc::alloc::TryReserveError &e, Formatter &f) {
  // Returns before `layout` is read: for this kind it is only the filler (0, 1) set by
  // capacity_overflow(), not a refused request.
  if (e.kind == alloc::alloc::TryReserveErrorKind::CapacityOverflow)
    return f.write_str("CapacityOverflow");
  return f.debug_struct("AllocError")
      .field("layout", e.layout)
      .finish_non_exhaustive();
}

Result Debug<alloc::alloc::TryReserveError>::fmt(
    const alloc::alloc::TryReserveError &e, Formatter &f) {
  // Captures the error by reference, which is enough because `e` outlives the call below. It
  // writes to the formatter it is handed, not to `f`.
  auto kind = [&e](Formatter &g) { return debug_kind(e, g); };
  return f.debug_struct_field1_finish("TryReserveError", "kind",
                                      DebugValue::from_fn(kind));
}

} // namespace velk::core::fmt
