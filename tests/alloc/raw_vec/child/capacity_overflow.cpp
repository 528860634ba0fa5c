// Asks a vector for a capacity whose byte size is out of range, with a
// program-defined heap that reports every call on standard error. argv[1]
// names the request.
#include <cstring>

#include "alloc/src/vec/vec.h"
#include "tests/support/recording_allocator.h"

namespace ra = velk_test::recording_allocator;

namespace {

constexpr velk::usize WORD_MAX = ~velk::usize{0};
constexpr velk::usize HALF = velk::usize{1} << 63;

template <class T> void reserve(velk::usize additional) {
  velk::Vec<T> v;
  ra::echo_to_stderr = true;
  v.reserve(additional);
}

template <class T> void reserve_exact(velk::usize additional) {
  velk::Vec<T> v;
  ra::echo_to_stderr = true;
  v.reserve_exact(additional);
}

template <class T> void with_capacity(velk::usize capacity) {
  ra::echo_to_stderr = true;
  velk::Vec<T> v = velk::Vec<T>::with_capacity(capacity);
}

void length_plus_additional() {
  velk::Vec<velk::u8> v;
  v.push(1);
  ra::echo_to_stderr = true;
  v.reserve(WORD_MAX);
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2)
    return 2;
  const char *what = argv[1];
  // 2^62 eight-byte elements: the product wraps.
  if (std::strcmp(what, "u64_product_wraps") == 0)
    reserve<velk::u64>(HALF >> 1);
  // 2^60 eight-byte elements: 2^63 bytes, just past 2^63 - 8.
  if (std::strcmp(what, "u64_past_max") == 0)
    with_capacity<velk::u64>(HALF >> 3);
  // 2^63 bytes of alignment 1: just past 2^63 - 1.
  if (std::strcmp(what, "bytes_past_max") == 0)
    reserve_exact<velk::u8>(HALF);
  if (std::strcmp(what, "length_plus_additional") == 0)
    length_plus_additional();
  // 2^63 - 1 bytes is a valid layout: the allocator is asked, and refuses.
  if (std::strcmp(what, "bytes_at_max") == 0)
    with_capacity<velk::u8>(HALF - 1);
  return 3; // every request above ends the process
}
