// The Display form of a PanicInfo.
#include "core/src/panic/panic_info.h"

#include "core/src/panic/location_fmt.h"
#include "core/src/result.h"

namespace velk::core::fmt {

// Prints a panic report into one sink: the location ends the first line and the message starts the
// next, as in "panicked at a.cpp:3:5:\nboom".
Result Display<panic::PanicInfo>::fmt(const panic::PanicInfo &info,
                                      Formatter &f) {
  VELK_TRY(f.write_str("panicked at "));
  VELK_TRY(Display<panic::Location>::fmt(*info.location, f));
  VELK_TRY(f.write_str(":\n"));
  return core::fmt::write(f.sink(), *info.message);
}

} // namespace velk::core::fmt
