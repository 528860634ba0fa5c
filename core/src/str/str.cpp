// The panic of Str's pointer constructor.
#include "core/src/str/str.h"

#include "core/src/panicking.h"

namespace velk::core::str {

void from_null_failed(const panic::Location &location) {
  panicking::panic("`Str` built from a null pointer", location);
}

} // namespace velk::core::str
