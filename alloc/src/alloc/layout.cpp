// The display and debug forms of LayoutError.
#include "alloc/src/alloc/layout.h"

#include "core/src/fmt/formatter.h"
#include "core/src/fmt/num.h"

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

namespace velk::core::fmt {

// An alignment as its value and the power of two it is.
static Result debug_alignment(usize align, Formatter &f) {
  VELK_TRY(Debug<usize>::fmt(align, f));
  VELK_TRY(f.write_str(" (1 << "));
  // The count of trailing zero bits is the exponent, since a valid alignment has exactly one bit
  // set: 8 is binary 1000, giving 3 and the text "8 (1 << 3)". The builtin is undefined for 0,
  // which a Layout's alignment can't be.
  VELK_TRY(Debug<u32>::fmt(static_cast<u32>(__builtin_ctzl(align)), f));
  return f.write_str(")");
}

Result Debug<alloc::alloc::Layout>::fmt(const alloc::alloc::Layout &l,
                                        Formatter &f) {
  usize align = l.align();
  // A closure lets the alignment print in its two-part form, where passing `align` directly, as
  // `size` is, would show a plain number.
  auto alignment = [align](Formatter &g) { return debug_alignment(align, g); };
  return f.debug_struct_field2_finish("Layout", "size", l.size(), "align",
                                      DebugValue::from_fn(alignment));
}

} // namespace velk::core::fmt
