// The thread's error number and the C library's error texts.
#include "std/src/sys/pal/posix/os.h"

#include "alloc/src/borrow.h"
#include "core/src/panicking.h"

#include <errno.h>
#include <stddef.h>
#include <string.h>

// The POSIX strerror_r. In GNU mode <string.h> declares only the GNU form,
// which returns a pointer that need not point into the caller's buffer.
extern "C" int __xpg_strerror_r(int errnum, char *buf, size_t buflen) noexcept;

namespace velk::std::sys::pal::posix::os {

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
  return String::from_utf8_lossy(error_bytes(code, buf)).into_owned();
}

} // namespace velk::std::sys::pal::posix::os
