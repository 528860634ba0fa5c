// Reading fields out of a fuzzer's input bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velk_fuzz {

// The `n` bytes (at most 8) of `data` from `at` as a little-endian number;
// bytes past the end of the input read as zero, so every input is usable.
inline uint64_t read_le(const uint8_t *data, size_t size, size_t at, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i)
    if (at + i < size)
      v |= static_cast<uint64_t>(data[at + i]) << (8 * i);
  return v;
}

} // namespace velk_fuzz
