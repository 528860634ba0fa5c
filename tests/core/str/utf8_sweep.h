// Validation and chunking compared with the reference validator, for the
// short-input sweeps of the UTF-8 tests.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "core/src/str/lossy.h"
#include "core/src/str/validations.h"
#include "tests/support/utf8_reference.h"

namespace velk_test::utf8_sweep {

namespace ref = velk_test::utf8_ref;
namespace validations = velk::core::str::validations;
using velk::Slice;
using velk::u8;

inline std::string hex(const uint8_t *p, size_t n) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
    out += ' ';
  }
  return out;
}

// Validation and Utf8Chunks agree with the reference on p[0..n); returns
// false (after reporting) when they do not.
inline bool agrees(const uint8_t *p, size_t n) {
  ref::Result want = ref::validate(p, n);
  auto got = validations::run_utf8_validation(Slice<const u8>(p, n));
  if (got.is_ok() != want.ok) {
    ADD_FAILURE() << "validity differs for " << hex(p, n);
    return false;
  }
  if (!want.ok) {
    velk::core::str::Utf8Error e = got.error_ref();
    std::optional<uint8_t> len;
    if (e.error_len.is_some())
      len = *e.error_len;
    if (e.valid_up_to != want.valid_up_to || len != want.error_len) {
      ADD_FAILURE() << "error differs for " << hex(p, n) << ": got "
                    << e.valid_up_to << "/" << (len ? int(*len) : -1)
                    << ", want " << want.valid_up_to << "/"
                    << (want.error_len ? int(*want.error_len) : -1);
      return false;
    }
  }
  // Chunk by chunk, as views into the input at the reference's positions.
  velk::core::str::lossy::Utf8Chunks it(Slice<const u8>(p, n));
  size_t i = 0;
  while (auto c = it.next()) {
    if (i >= n) {
      ADD_FAILURE() << "extra chunk for " << hex(p, n);
      return false;
    }
    const uint8_t *start = p + i;
    ref::ChunkBounds want = ref::next_chunk(p, n, &i);
    if (reinterpret_cast<const uint8_t *>(c->valid.as_ptr()) != start ||
        c->valid.len() != want.valid_len ||
        c->invalid.as_ptr() != start + want.valid_len ||
        c->invalid.len() != want.invalid_len) {
      ADD_FAILURE() << "chunk at " << (start - p) << " differs for "
                    << hex(p, n);
      return false;
    }
  }
  if (i != n) {
    ADD_FAILURE() << "chunks end early for " << hex(p, n);
    return false;
  }
  return true;
}

// Every input of three bytes whose first byte is 0xC0 or above, with the
// third bytes `stride` apart (starting at a different residue for each pair
// of first bytes). False after the first disagreement.
inline bool three_byte_inputs(unsigned stride) {
  uint8_t in[3];
  for (unsigned a = 0xC0; a < 256; ++a) {
    in[0] = static_cast<uint8_t>(a);
    for (unsigned b = 0; b < 256; ++b) {
      in[1] = static_cast<uint8_t>(b);
      for (unsigned c = (a + b) % stride; c < 256; c += stride) {
        in[2] = static_cast<uint8_t>(c);
        if (!agrees(in, 3))
          return false;
      }
    }
  }
  return true;
}

} // namespace velk_test::utf8_sweep
