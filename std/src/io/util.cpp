// The debug form of the repeating stream.
#include "std/src/io/util.h"

namespace velk::core::fmt {

Result Debug<std::io::Repeat>::fmt(const std::io::Repeat &, Formatter &f) {
  return f.debug_struct("Repeat").finish_non_exhaustive();
}

} // namespace velk::core::fmt
