// The backtrace style of panic reports.
#include "std/src/panic/backtrace_style.h"

#include "std/src/sys/env/posix/env.h"

namespace velk::std::panic {

constinit Atomic<u8> SHOULD_CAPTURE{0};

// Shifted by one so that 0 can mean undecided: Short is stored as 1, Off as 3.
static u8 encode(BacktraceStyle style) { return static_cast<u8>(style) + 1; }
static BacktraceStyle decode(u8 stored) {
  return static_cast<BacktraceStyle>(stored - 1);
}

static bool bytes_are(Slice<const u8> bytes, const char *text, usize len) {
  if (bytes.len() != len)
    return false;
  for (usize i = 0; i < len; ++i)
    if (bytes.get_unchecked(i) != static_cast<u8>(text[i]))
      return false;
  return true;
}

static BacktraceStyle style_from_environment() {
  // Longer values than "full" are all Short: a few bytes decide.
  u8 bytes[8];
  Option<usize> len =
      sys::env::posix::getenv_into("VELK_BACKTRACE", Slice<u8>(bytes, 8));
  if (len.is_none())
    return BacktraceStyle::Off;
  Slice<const u8> value(bytes, *len < 8 ? *len : 8);
  if (*len <= 8 && bytes_are(value, "full", 4))
    return BacktraceStyle::Full;
  if (*len <= 8 && bytes_are(value, "0", 1))
    return BacktraceStyle::Off;
  return BacktraceStyle::Short;
}

Option<BacktraceStyle> get_backtrace_style() {
  u8 stored = SHOULD_CAPTURE.load(atomic::Relaxed);
  if (stored >= 1 && stored <= 3)
    return Some(decode(stored));
  BacktraceStyle chosen = style_from_environment();
  u8 expected = 0;
  // Another thread may have decided meanwhile: its choice stands, so that
  // every report of the process agrees.
  if (!SHOULD_CAPTURE.compare_exchange_strong(expected, encode(chosen),
                                              atomic::Relaxed, atomic::Relaxed))
    return Some(decode(expected));
  return Some(chosen);
}

void set_backtrace_style(BacktraceStyle style) {
  SHOULD_CAPTURE.store(encode(style), atomic::Relaxed);
}

} // namespace velk::std::panic
