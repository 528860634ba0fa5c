// The debug forms of the buffered streams.
#include "std/src/io/buffered/debug.h"

#include "core/src/fmt/builders.h"
#include "core/src/fmt/format_args.h"

namespace velk::std::io::buffered::detail {

// Renders buffered streams as a struct of two fields: the wrapped stream, reached through an
// untyped pointer and its formatter so that one body serves each stream type, and the buffer's
// fill.
core::fmt::Result debug_buffered(
    core::fmt::Formatter &f, Str name, Str field, const void *inner,
    core::fmt::Result (*inner_fmt)(const void *, core::fmt::Formatter &),
    usize used, usize capacity) {
  // `inner_fmt` casts `inner` back to its concrete type, so both must come from the same T.
  const core::fmt::DebugValue stream{inner, inner_fmt};
  const auto fill = [used, capacity](core::fmt::Formatter &g) {
    return velk::write<"{}/{}">(g, used, capacity);
  };
  return f.debug_struct(name)
      .field(field, stream)
      .field("buffer", core::fmt::DebugValue::from_fn(fill))
      .finish();
}

} // namespace velk::std::io::buffered::detail

namespace velk::core::fmt {
Result Debug<std::io::buffered::WriterPanicked>::fmt(
    const std::io::buffered::WriterPanicked &e, Formatter &f) {
  // Only the fill is printed, not the held bytes: 5 bytes in room for 8192 give "5/8192".
  const usize used = e.buffer().len(), capacity = e.buffer().capacity();
  const auto fill = [used, capacity](Formatter &g) {
    return velk::write<"{}/{}">(g, used, capacity);
  };
  return f.debug_struct_field1_finish("WriterPanicked", "buffer",
                                      DebugValue::from_fn(fill));
}
} // namespace velk::core::fmt
