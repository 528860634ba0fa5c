// Reading one environment variable of the process.
#include "std/src/sys/env/posix/env.h"

#include <stdlib.h>
#include <string.h>

namespace velk::std::sys::env::posix {

Option<Slice<const u8>> getenv_bytes(const char *name) {
  const char *value = ::getenv(name);
  if (value == nullptr)
    return None;
  return Some(
      Slice<const u8>(reinterpret_cast<const u8 *>(value), ::strlen(value)));
}

} // namespace velk::std::sys::env::posix
