// Formatting sinks over the raw standard-error writer.
#include "std/src/panicking/raw_report.h"

#include "std/src/sys/stdio/posix/stdio.h"

namespace velk::std::panicking {

// Three sinks share this raw write: one forwards each piece, one refuses what exceeds its 512
// bytes, one empties its full buffer and continues.
static bool write_raw(Str s) {
  const Str parts[] = {s};
  return sys::stdio::posix::write_stderr_raw(parts);
}

core::fmt::Result RawStderr::write_str(Str s) {
  if (!write_raw(s))
    return Err(core::fmt::Error{});
  return Ok();
}

core::fmt::Result ReportBuffer::write_str(Str s) {
  // The subtraction cannot wrap, since used never exceeds CAPACITY. With 500 used, 12 bytes fit;
  // 13 set overflow, and later pieces fail however short.
  if (overflow || s.len() > CAPACITY - used) {
    overflow = true;
    return Err(core::fmt::Error{});
  }
  __builtin_memcpy(bytes + used, s.as_ptr(), s.len());
  used += s.len();
  return Ok();
}

void ReportBuffer::write_to_stderr() const { (void)write_raw(text()); }

core::fmt::Result FlushingReport::write_str(Str s) {
  // With 500 used and 600 arriving, 12 complete the first write, 512 make a second and 76 wait for
  // flush.
  while (s.len() > ReportBuffer::CAPACITY - used) {
    usize take = ReportBuffer::CAPACITY - used;
    __builtin_memcpy(bytes + used, s.as_ptr(), take);
    used += take;
    flush();
    s = Str(s.as_ptr() + take, s.len() - take);
  }
  __builtin_memcpy(bytes + used, s.as_ptr(), s.len());
  used += s.len();
  return Ok();
}

void FlushingReport::flush() {
  if (used == 0)
    return;
  (void)write_raw(Str(bytes, used));
  used = 0;
}

} // namespace velk::std::panicking
