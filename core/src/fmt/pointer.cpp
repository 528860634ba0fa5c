// Address formatting.
#include "core/src/fmt/pointer.h"

namespace velk::core::fmt {

// "0x" and sixteen digits: a full 64-bit address.
static constexpr u16 ALTERNATE_POINTER_WIDTH = 18;
static constexpr usize HEX_DIGITS = 2 * sizeof(usize);

Result pointer_fmt_inner(usize address, Formatter &f) {
  FormattingOptions saved = f.options();
  FormattingOptions o = saved;
  if (o.get_alternate()) {
    if (o.get_width().is_none())
      o.set_width(Some(ALTERNATE_POINTER_WIDTH));
    o.sign_aware_zero_pad(true);
  }
  // `pad_integral` is handed the "0x" prefix but shows it only in alternate form, so the flag is
  // set for plain requests too, after the caller's own choice was read above.
  o.alternate(true);
  f.set_options(o);

  char buf[HEX_DIGITS];
  usize i = HEX_DIGITS;
  // Runs at least once, so address 0 still yields the digit '0'.
  do {
    buf[--i] = "0123456789abcdef"[address & 0xF];
    address >>= 4;
  } while (address != 0);
  Result r = f.pad_integral(true, "0x", Str(buf + i, HEX_DIGITS - i));
  f.set_options(saved);
  return r;
}

} // namespace velk::core::fmt
