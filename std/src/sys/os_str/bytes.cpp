// OS strings as bytes: the boundary rule and the lossy renderings.
#include "std/src/sys/os_str/bytes.h"

#include "core/src/fmt/format_args.h"
#include "core/src/panicking.h"
#include "core/src/str/lossy.h"
#include "core/src/str/str.h"

namespace velk::std::sys::os_str::bytes {

// A UTF-8 character takes at most this many bytes.
static constexpr usize MAX_UTF8_LEN = 4;

static bool is_utf8(Bytes b) { return Str::from_utf8(b).is_ok(); }

void Slice::check_public_boundary(usize index) const {
  usize n = inner.len();
  if (index == 0 || index == n)
    return;
  if (index > n)
    core::panicking::panic("mid > len");
  const u8 *p = inner.as_ptr();
  if (p[index - 1] < 0x80 || p[index] < 0x80)
    return;
  // The bytes from `index` begin with a complete character.
  usize after = n - index < MAX_UTF8_LEN ? n - index : MAX_UTF8_LEN;
  auto head = Str::from_utf8(Bytes(p + index, after));
  if (head.is_ok() || head.error_ref().valid_up_to != 0)
    return;
  // The bytes before `index` end with a complete character of 2 to 4 bytes.
  for (usize len = 2; len <= MAX_UTF8_LEN && len <= index; ++len)
    if (is_utf8(Bytes(p + index - len, len)))
      return;
  core::panicking::panic_fmt(
      core::fmt::format_args<"byte index {} is not an OsStr boundary">(index));
}

} // namespace velk::std::sys::os_str::bytes

namespace velk::core::fmt {

using str::lossy::Utf8Chunk;
using str::lossy::Utf8Chunks;

Result Display<std::sys::os_str::bytes::Slice>::fmt(
    const std::sys::os_str::bytes::Slice &s, Formatter &f) {
  if (s.is_empty())
    return f.pad("");
  Utf8Chunks chunks(s.as_bytes());
  while (Option<Utf8Chunk> chunk = chunks.next()) {
    if (chunk->invalid.is_empty())
      return f.pad(chunk->valid);
    VELK_TRY(f.write_str(chunk->valid));
    VELK_TRY(f.write_char(U'\uFFFD'));
  }
  return Ok();
}

Result Debug<std::sys::os_str::bytes::Slice>::fmt(
    const std::sys::os_str::bytes::Slice &s, Formatter &f) {
  return Debug<str::lossy::Debug>::fmt(str::lossy::Debug{s.as_bytes()}, f);
}

} // namespace velk::core::fmt
