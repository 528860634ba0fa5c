// Random bytes from the kernel: the getrandom system call, with the
// /dev/random poll and the /dev/urandom device as the fallback where the
// call is missing or forbidden.
//
//   u8 seed[32];
//   posix::getrandom(seed, sizeof seed, false);   // a seeded pool, or wait
//   posix::HashMapKeys k = posix::hashmap_random_keys();
//
// Every failure that cannot be recovered panics: a caller never sees
// unfilled bytes.
#pragma once

#include "core/src/primitive.h"

namespace velk::std::sys::random::posix {

// Fills `len` bytes at `buf`. `insecure` accepts bytes the kernel hands
// out before its pool is seeded (hash-map keys); otherwise the call waits
// for a seeded pool. An empty request makes no system call.
void getrandom(u8 *buf, usize len, bool insecure);

// The two keys of a hash map: the first 8 and the next 8 bytes of one
// 16-byte insecure request, in native byte order.
struct HashMapKeys {
  u64 k0;
  u64 k1;
};
[[nodiscard]] HashMapKeys hashmap_random_keys();

namespace detail {
// The process-wide decisions, for tests: each moves only once, from its
// initial value to the other.
struct State {
  // getrandom may be called (cleared after ENOSYS or EPERM).
  bool getrandom_available;
  // GRND_INSECURE is accepted (cleared after EINVAL).
  bool grnd_insecure_available;
  // A poll of /dev/random proved the pool seeded.
  bool urandom_ready;
  // The cached /dev/urandom descriptor, or -1.
  i32 device;
};
[[nodiscard]] State state();
} // namespace detail

} // namespace velk::std::sys::random::posix
