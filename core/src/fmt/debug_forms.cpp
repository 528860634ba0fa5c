// Debug of type identifiers.
#include "core/src/fmt/debug_forms.h"

namespace velk::core::fmt {

// "0x" and 32 digits.
static constexpr u16 TYPE_ID_WIDTH = 34;

Result Debug<any::TypeId>::fmt(const any::TypeId &id, Formatter &f) {
  VELK_TRY(f.write_str("TypeId("));
  u128 v = (static_cast<u128>(id.high()) << 64) | id.low();
  FormattingOptions o;
  o.alternate(true).sign_aware_zero_pad(true).set_width(Some(TYPE_ID_WIDTH));
  // A second formatter on the same sink carries these options, so the caller's width, precision
  // and flags do not reach the digits and the output keeps its fixed length.
  Formatter hex(f.sink(), o);
  VELK_TRY(LowerHex<u128>::fmt(v, hex));
  return f.write_str(")");
}

} // namespace velk::core::fmt
