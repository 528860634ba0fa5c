/*
 * Hands the slice's pointer and length to the system's random source, which fills it in place.
 */
#include "std/src/random/default_source.h"

#include "std/src/sys/random/posix/getrandom.h"

namespace velk::std::random {

void DefaultRandomSource::fill_bytes(Slice<u8> bytes) {
  sys::random::posix::getrandom(bytes.as_ptr(), bytes.len(), false);
}

} // namespace velk::std::random
