// The debug forms of the buffered streams.
#include "std/src/io/buffered/debug.h"

#include "core/src/fmt/format_args.h"

namespace velk::std::io::buffered::detail {

namespace {
// The wrapped stream as a formatting argument.
struct Inner {
  const void *value;
  core::fmt::Result (*fmt)(const void *, core::fmt::Formatter &);
};
} // namespace

} // namespace velk::std::io::buffered::detail

namespace velk::core::fmt {
template <> struct Debug<std::io::buffered::detail::Inner> {
  static Result fmt(const std::io::buffered::detail::Inner &i, Formatter &f) {
    return i.fmt(i.value, f);
  }
};
} // namespace velk::core::fmt

namespace velk::std::io::buffered::detail {

// FIXME(debug-builders): f.debug_struct(name).field(field, inner)
// .field("buffer", format_args!("{}/{}", used, capacity)).finish(); by hand
// until the builders land, so a wrapped stream with a multi-line alternate
// form is not indented.
core::fmt::Result debug_buffered(
    core::fmt::Formatter &f, Str name, Str field, const void *inner,
    core::fmt::Result (*inner_fmt)(const void *, core::fmt::Formatter &),
    usize used, usize capacity) {
  const Inner value{inner, inner_fmt};
  if (f.alternate())
    return velk::write<"{} {{\n    {}: {:#?},\n    buffer: {}/{},\n}}">(
        f, name, field, value, used, capacity);
  return velk::write<"{} {{ {}: {:?}, buffer: {}/{} }}">(f, name, field, value,
                                                         used, capacity);
}

} // namespace velk::std::io::buffered::detail

namespace velk::core::fmt {
// FIXME(debug-builders): f.debug_struct("WriterPanicked").field("buffer",
// format_args!("{}/{}", len, capacity)).finish()
Result Debug<std::io::buffered::WriterPanicked>::fmt(
    const std::io::buffered::WriterPanicked &e, Formatter &f) {
  const usize used = e.buffer().len(), capacity = e.buffer().capacity();
  if (f.alternate())
    return velk::write<"WriterPanicked {{\n    buffer: {}/{},\n}}">(f, used,
                                                                    capacity);
  return velk::write<"WriterPanicked {{ buffer: {}/{} }}">(f, used, capacity);
}
} // namespace velk::core::fmt
