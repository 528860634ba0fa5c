// The out-of-line operations of String.
#include "alloc/src/string.h"

#include "core/src/panicking.h"

namespace velk::alloc::string {

String String::from(Str text) {
  String out = with_capacity(text.len());
  out.push_str(text);
  return out;
}

void String::push(Char c) {
  // Anything else would store bytes that are not UTF-8.
  if (!core::char_::is_scalar_value(static_cast<u32>(c)))
    core::panicking::panic(
        "`String::push` of a value that is not a Unicode scalar value");
  u8 encoded[4];
  usize n = core::char_::encode_utf8(c, encoded);
  vec.extend_from_slice(Slice<const u8>(encoded, n));
}

Option<Char> String::pop() {
  usize n = vec.len();
  if (n == 0)
    return None;
  const u8 *bytes = vec.as_ptr();
  // Step back over continuation bytes (0b10xxxxxx) to the lead byte; the
  // bound keeps bytes that break the UTF-8 promise inside the buffer.
  usize start = n - 1;
  while (start > 0 && (bytes[start] & 0xC0) == 0x80)
    --start;
  u32 lead = bytes[start];
  usize width = n - start;
  u32 value;
  if (width == 1)
    value = lead;
  else if (width == 2)
    value = lead & 0x1F;
  else if (width == 3)
    value = lead & 0x0F;
  else
    value = lead & 0x07;
  for (usize i = start + 1; i < n; ++i)
    value = (value << 6) | (bytes[i] & 0x3F);
  vec.truncate(start);
  return Some(core::char_::from_u32_unchecked(value));
}

void String::truncate(usize new_len, const core::panic::Location &loc) {
  if (new_len >= len())
    return;
  if (!is_char_boundary(new_len))
    core::panicking::panic("assertion failed: self.is_char_boundary(new_len)",
                           loc);
  vec.truncate(new_len);
}

} // namespace velk::alloc::string
