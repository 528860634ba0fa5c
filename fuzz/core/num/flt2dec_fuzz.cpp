// Differential fuzzing of floating-point formatting: a 64- or 32-bit
// pattern from the input, its shortest digits compared with std::to_chars
// (an exact tie may break upwards here) and read back through the parser,
// and its digits at a precision compared with glibc's snprintf.
//
// Input layout (missing bytes read as zero):
//   byte 0      bit 0: 32-bit value; bits 1-7: precision (0-127)
//   bytes 1-8   the bit pattern (little-endian)
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/src/fmt/float.h"
#include "core/src/num/dec2flt/dec2flt.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/float_oracle.h"
#include "tests/support/fmt_sink.h"

namespace {

namespace oracle = velk_test::float_oracle;

template <velk::core::fmt::FormatString S, class... A>
std::string render(const A &...args) {
  std::optional<std::string> text = velk_test::try_render<S>(args...);
  if (!text)
    __builtin_trap();
  return *text;
}

template <class T> void check_shortest(T v) {
  std::string ours = render<"{:e}">(v);
  std::string ref = oracle::shortest_exp(v);
  if (ours != ref && !oracle::upper_of_tie(static_cast<double>(v), ours, ref))
    __builtin_trap();
  T back =
      velk::core::num::dec2flt::from_str<T>(velk::Str(ours.data(), ours.size()))
          .unwrap();
  if (std::memcmp(&back, &v, sizeof(T)) != 0)
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  uint64_t head = velk_fuzz::read_le(data, size, 0, 1);
  uint64_t bits = velk_fuzz::read_le(data, size, 1, 8);
  int precision = static_cast<int>(head >> 1);
  double v;
  if ((head & 1) != 0) {
    float f = std::bit_cast<float>(static_cast<uint32_t>(bits));
    if (std::isnan(f))
      return 0;
    check_shortest(f);
    v = f;
  } else {
    v = std::bit_cast<double>(bits);
    if (std::isnan(v))
      return 0;
    check_shortest(v);
  }
  if (!std::isfinite(v))
    return 0;
  if (render<"{:.*}">(precision, v) != oracle::fixed(v, precision) ||
      render<"{:.*e}">(precision, v) != oracle::exp(v, precision))
    __builtin_trap();
  return 0;
}
