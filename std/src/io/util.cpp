// The debug form of the repeating stream.
#include "std/src/io/util.h"

namespace velk::core::fmt {

Result Debug<std::io::Repeat>::fmt(const std::io::Repeat &, Formatter &f) {
  // FIXME(debug-builders): f.debug_struct("Repeat").finish_non_exhaustive(),
  // which also gives the alternate form its own layout.
  return f.write_str("Repeat { .. }");
}

} // namespace velk::core::fmt
