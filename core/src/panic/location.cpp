// The Display and Debug forms of a Location.
#include "core/src/panic/location_fmt.h"

#include "core/src/fmt/format_args.h"
#include "core/src/result.h"
#include "core/src/str/str.h"

namespace velk::core::fmt {

static Str file_of(const panic::Location &loc) {
  return Str(loc.file, loc.file_len);
}

Result Display<panic::Location>::fmt(const panic::Location &loc, Formatter &f) {
  return velk::write<"{}:{}:{}">(f, file_of(loc), loc.line, loc.col);
}

// The file name between double quotes, with quotes, backslashes and the
// ASCII control characters escaped. FIXME(debug-builders): the string's
// own Debug form, which also escapes non-printable Unicode.
static Result write_quoted(Str s, Formatter &f) {
  VELK_TRY(f.write_str("\""));
  usize run = 0;
  for (usize i = 0; i < s.len(); ++i) {
    u8 b = s.byte(i);
    Str escape;
    char code[7] = {'\\', 'u', '{', 0, 0, 0, 0};
    if (b == '"')
      escape = "\\\"";
    else if (b == '\\')
      escape = "\\\\";
    else if (b == '\n')
      escape = "\\n";
    else if (b == '\r')
      escape = "\\r";
    else if (b == '\t')
      escape = "\\t";
    else if (b == 0)
      escape = "\\0";
    else if (b < 0x20 || b == 0x7f) {
      // "\u{1f}", hexadecimal without leading zeros.
      constexpr char DIGITS[] = "0123456789abcdef";
      usize n = 3;
      if (b >= 0x10)
        code[n++] = DIGITS[b >> 4];
      code[n++] = DIGITS[b & 0xf];
      code[n++] = '}';
      escape = Str(code, n);
    } else {
      continue;
    }
    VELK_TRY(f.write_str(Str(s.as_ptr() + run, i - run)));
    VELK_TRY(f.write_str(escape));
    run = i + 1;
  }
  VELK_TRY(f.write_str(Str(s.as_ptr() + run, s.len() - run)));
  return f.write_str("\"");
}

Result Debug<panic::Location>::fmt(const panic::Location &loc, Formatter &f) {
  // FIXME(debug-builders): f.debug_struct("Location").field("file", ...)
  //     .field("line", ...).field("column", ...).finish()
  if (f.alternate()) {
    VELK_TRY(f.write_str("Location {\n    file: "));
    VELK_TRY(write_quoted(file_of(loc), f));
    return velk::write<",\n    line: {},\n    column: {},\n}}">(f, loc.line,
                                                                loc.col);
  }
  VELK_TRY(f.write_str("Location { file: "));
  VELK_TRY(write_quoted(file_of(loc), f));
  return velk::write<", line: {}, column: {} }}">(f, loc.line, loc.col);
}

} // namespace velk::core::fmt
