// Differential fuzzing of UTF-8 validation and Utf8Chunks: random bytes,
// copied to a random alignment, against the reference validator of
// tests/support/utf8_reference.h.
//
// Input layout: byte 0 picks the alignment (low 4 bits); the rest is the
// text.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/src/str/lossy.h"
#include "core/src/str/validations.h"
#include "tests/support/utf8_reference.h"

namespace {

namespace ref = velk_test::utf8_ref;
using velk::Slice;
using velk::u8;

void check(const uint8_t *p, size_t n) {
  ref::Result want = ref::validate(p, n);
  auto got =
      velk::core::str::validations::run_utf8_validation(Slice<const u8>(p, n));
  if (got.is_ok() != want.ok)
    __builtin_trap();
  if (!want.ok) {
    const velk::core::str::Utf8Error &e = got.error_ref();
    if (e.valid_up_to != want.valid_up_to)
      __builtin_trap();
    if (e.error_len.is_some() != want.error_len.has_value())
      __builtin_trap();
    if (e.error_len.is_some() && *e.error_len != *want.error_len)
      __builtin_trap();
  }
  velk::core::str::lossy::Utf8Chunks it(Slice<const u8>(p, n));
  size_t i = 0;
  while (auto c = it.next()) {
    if (i >= n)
      __builtin_trap();
    const uint8_t *start = p + i;
    ref::ChunkBounds b = ref::next_chunk(p, n, &i);
    if (reinterpret_cast<const uint8_t *>(c->valid.as_ptr()) != start ||
        c->valid.len() != b.valid_len ||
        c->invalid.as_ptr() != start + b.valid_len ||
        c->invalid.len() != b.invalid_len)
      __builtin_trap();
  }
  if (i != n)
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  size_t align = data[0] & 15;
  size_t n = size - 1;
  std::vector<uint8_t> buf(n + 16);
  for (size_t k = 0; k < n; ++k)
    buf[align + k] = data[1 + k];
  check(buf.data() + align, n);
  return 0;
}
