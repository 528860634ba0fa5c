// The forms of the would-block error.
#include "std/src/sync/nonpoison.h"

#include "std/src/sync/poison/poison.h"

namespace velk::core::fmt {

Result Display<std::sync::nonpoison::WouldBlock>::fmt(
    const std::sync::nonpoison::WouldBlock &, Formatter &f) {
  return f.pad(std::sync::poison::WOULD_BLOCK_TEXT);
}

// The debug form is that of the string "WouldBlock", which needs no
// escaping and, like every string debug form, ignores width and fill.
Result Debug<std::sync::nonpoison::WouldBlock>::fmt(
    const std::sync::nonpoison::WouldBlock &, Formatter &f) {
  return f.write_str("\"WouldBlock\"");
}

} // namespace velk::core::fmt
