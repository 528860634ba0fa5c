// The panics of encoding a character into a buffer that is too small.
#include "core/src/char/char.h"
#include "core/src/fmt/format_args.h"
#include "core/src/panicking.h"

namespace velk::core::char_ {

void encode_utf8_failed(u32 code, usize needed, usize len,
                        const panic::Location &loc) {
  panicking::panic_fmt(
      fmt::format_args<
          "encode_utf8: need {} bytes to encode U+{:04X} but buffer has just "
          "{}">(needed, code, len),
      loc);
}

void encode_utf16_failed(u32 code, usize needed, usize len,
                         const panic::Location &loc) {
  panicking::panic_fmt(
      fmt::format_args<
          "encode_utf16: need {} bytes to encode U+{:04X} but buffer has just "
          "{}">(needed, code, len),
      loc);
}

} // namespace velk::core::char_
