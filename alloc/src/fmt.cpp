// The owned-string sink and `format_inner`.
#include "alloc/src/fmt.h"

#include "core/src/result.h"

namespace velk::alloc::fmt {

using core::fmt::Arguments;
using string::String;

static core::fmt::Result string_write_str(void *self, Str s) {
  static_cast<String *>(self)->push_str(s);
  return Ok();
}

static core::fmt::Result string_write_char(void *self, Char c) {
  static_cast<String *>(self)->push(c);
  return Ok();
}

static core::fmt::Result string_write_fmt(void *self, const Arguments &args) {
  return core::fmt::default_write_fmt(string_sink(*static_cast<String *>(self)),
                                      args);
}

static constexpr core::fmt::WriteVTable STRING_VTABLE = {
    &string_write_str, &string_write_char, &string_write_fmt};

core::fmt::Write string_sink(String &s) {
  return core::fmt::Write{&s, &STRING_VTABLE};
}

namespace format {

// A text that starts with a placeholder and has little literal text is
// usually short: allocating nothing up front beats guessing.
static constexpr usize SMALL_PIECES = 16;

usize estimated_capacity(const Arguments &args) {
  usize total = 0;
  for (Str piece : args.pieces)
    total += piece.len();
  if (args.args.is_empty())
    return total;
  if (args.pieces.is_empty())
    return 0;
  if (total < SMALL_PIECES && args.pieces.get_unchecked(0).is_empty())
    return 0;
  usize doubled;
  if (__builtin_mul_overflow(total, usize{2}, &doubled))
    return 0;
  return doubled;
}

String format_inner(const Arguments &args) {
  String s = String::with_capacity(estimated_capacity(args));
  core::fmt::Result r = core::fmt::write(string_sink(s), args);
  if (r.is_err()) {
    core::fmt::Error e = r.take_error();
    core::result::unwrap_failed(
        "a formatting trait implementation returned an error when the "
        "underlying stream did not",
        &e, core::result::detail::ErrorDebug<core::fmt::Error>::fn,
        core::panic::Location::caller());
  }
  return s;
}

} // namespace format
} // namespace velk::alloc::fmt
