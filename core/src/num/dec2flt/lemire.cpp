// Eisel and Lemire's algorithm ("Number Parsing at a Gigabyte per Second",
// 2021). With w normalised to 64 bits and T the 128-bit truncation of 5^q,
// the top bits of w * T are the top bits of w * 5^q unless the bits just
// below the result are all ones (a carry may be missing) or the result sits
// exactly halfway; the factor 2^q of 10^q only moves the binary exponent,
// found from q with 217706 / 2^16 ~ log2(10).
#include "core/src/num/dec2flt/lemire.h"

#include "core/src/num/dec2flt/lemire_impl.h"

namespace velk::core::num::dec2flt {

U128Pair compute_product_approx(i64 q, u64 w, u32 precision) {
  return lemire_impl::product_approx(q, w, precision);
}

BiasedFp compute_float(const FloatParams &p, i64 q, u64 w) {
  return lemire_impl::eisel_lemire(p, q, w);
}

} // namespace velk::core::num::dec2flt
