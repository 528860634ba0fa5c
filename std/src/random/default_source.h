// `DefaultRandomSource`: random bytes from the operating system, from a
// fully seeded pool (the call waits for the kernel to seed it, once per
// boot).
//
//   u8 key[32];
//   std::random::DefaultRandomSource().fill_bytes(Slice<u8>(key, 32));
//
// A failure of the system's source panics; the bytes are never left
// unfilled.
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"

namespace velk::std::random {

struct DefaultRandomSource {
  // Fills every byte of `bytes`.
  VELK_EXPORT void fill_bytes(Slice<u8> bytes);
};

} // namespace velk::std::random
