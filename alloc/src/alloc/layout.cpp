// The display and debug forms of LayoutError.
#include "alloc/src/alloc/layout.h"

#include "core/src/fmt/formatter.h"

namespace velk::core::fmt {

Result
Display<alloc::alloc::LayoutError>::fmt(const alloc::alloc::LayoutError &e,
                                        Formatter &f) {
  return f.write_str(e.message());
}

Result Debug<alloc::alloc::LayoutError>::fmt(const alloc::alloc::LayoutError &e,
                                             Formatter &f) {
  return f.write_str(e.debug_name());
}

} // namespace velk::core::fmt
