// The thread's error number and the C library's error texts.
#include "std/src/sys/pal/unix/os.h"

#include "core/src/char/char.h"
#include "core/src/panicking.h"

#include <errno.h>
#include <stddef.h>
#include <string.h>

// The POSIX strerror_r. In GNU mode <string.h> declares only the GNU form,
// which returns a pointer that need not point into the caller's buffer.
extern "C" int __xpg_strerror_r(int errnum, char *buf, size_t buflen) noexcept;

namespace velk::std::sys::pal::unix::os {

// Every text glibc has fits with room to spare.
static constexpr usize ERROR_TEXT_CAPACITY = 128;

RawOsError errno_value() { return *__errno_location(); }

Slice<const u8> error_bytes(RawOsError code, ErrorTextBuffer &buf) {
  static_assert(ErrorTextBuffer::LEN == ERROR_TEXT_CAPACITY);
  __builtin_memset(buf.bytes, 0, ErrorTextBuffer::LEN);
  char *text = reinterpret_cast<char *>(buf.bytes);
  // Older C libraries returned -1; current ones return an error number and
  // still fill the buffer (EINVAL for an unknown number).
  if (__xpg_strerror_r(code, text, ErrorTextBuffer::LEN) < 0)
    core::panicking::panic("strerror_r failure");
  return Slice<const u8>(buf.bytes, strnlen(text, ErrorTextBuffer::LEN));
}

String error_string(RawOsError code) {
  ErrorTextBuffer buf;
  return detail::utf8_lossy(error_bytes(code, buf));
}

namespace detail {

// The length of the valid sequence starting at `bytes[i]`, or 0 when the
// bytes from i on do not start one; in that case *invalid_len is the length
// of the maximal prefix of a sequence that could have been valid (at least
// 1), which is replaced as one unit.
static usize valid_sequence_len(Slice<const u8> bytes, usize i,
                                usize *invalid_len) {
  u8 lead = bytes.get_unchecked(i);
  *invalid_len = 1;
  if (lead < 0x80)
    return 1;
  usize need;
  // The range of the second byte depends on the lead: it excludes overlong
  // forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
  u8 lo = 0x80, hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
    if (lead == 0xE0)
      lo = 0xA0;
    if (lead == 0xED)
      hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4;
    if (lead == 0xF0)
      lo = 0x90;
    if (lead == 0xF4)
      hi = 0x8F;
  } else {
    return 0;
  }
  for (usize k = 1; k < need; ++k) {
    if (i + k >= bytes.len())
      return 0;
    u8 b = bytes.get_unchecked(i + k);
    if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF))
      return 0;
    *invalid_len = k + 1;
  }
  return need;
}

bool is_utf8(Slice<const u8> bytes) {
  usize i = 0;
  while (i < bytes.len()) {
    if (bytes.get_unchecked(i) < 0x80) {
      ++i;
      continue;
    }
    usize invalid_len;
    usize n = valid_sequence_len(bytes, i, &invalid_len);
    if (n == 0)
      return false;
    i += n;
  }
  return true;
}

String utf8_lossy(Slice<const u8> bytes) {
  String out = String::with_capacity(bytes.len());
  usize run_start = 0;
  usize i = 0;
  while (i < bytes.len()) {
    usize invalid_len;
    usize n = valid_sequence_len(bytes, i, &invalid_len);
    if (n != 0) {
      i += n;
      continue;
    }
    out.push_str(Str::from_utf8_unchecked(bytes.subslice(run_start, i)));
    out.push(core::char_::REPLACEMENT_CHARACTER);
    i += invalid_len;
    run_start = i;
  }
  out.push_str(Str::from_utf8_unchecked(bytes.subslice(run_start, i)));
  return out;
}

} // namespace detail

} // namespace velk::std::sys::pal::unix::os
