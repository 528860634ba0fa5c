// Calls a digit algorithm or renderer against its contract, as its argument
// names; the tests check the assertion's panic on standard error.
#include "core/src/num/flt2dec/decoder.h"
#include "core/src/num/flt2dec/flt2dec.h"
#include "core/src/num/flt2dec/strategy/grisu.h"
#include "tests/support/named_case.h"

namespace {

namespace flt2dec = velk::core::num::flt2dec;
namespace grisu = flt2dec::strategy::grisu;
using flt2dec::Decoded;
using velk::u8;

u8 buf[flt2dec::MAX_SIG_DIGITS];

// The initialisers passed in start with the mantissa, then the distances to the lower and upper
// bounds. Each case spoils one thing and keeps the rest valid, so that the intended assertion is
// the one that fires.
void shortest(Decoded d, size_t len = flt2dec::MAX_SIG_DIGITS) {
  (void)grisu::format_shortest_opt(d, velk::Slice<u8>(buf, len));
}
void exact(Decoded d, size_t len = 4) {
  (void)grisu::format_exact_opt(d, velk::Slice<u8>(buf, len), -100);
}

void shortest_zero_mant() { shortest({0, 1, 1, 0, true}); }
void shortest_zero_minus() { shortest({10, 0, 1, 0, true}); }
void shortest_zero_plus() { shortest({10, 1, 0, 0, true}); }
// The mantissa is the largest 64-bit value, so adding the upper distance of 1 wraps to 0.
void shortest_overflow() { shortest({~velk::u64{0}, 1, 1, 0, true}); }
// A lower distance of 11 under a mantissa of 10 would put the lower bound below zero.
void shortest_minus_above() { shortest({10, 11, 1, 0, true}); }
// The value itself is acceptable; only the length of 16 breaks the contract.
void shortest_short_buffer() { shortest({10, 1, 1, 0, true}, 16); }
// 2^61 + 1 still fits 64 bits, so unlike the overflow case it is the size that is refused.
void shortest_too_large() { shortest({velk::u64{1} << 61, 1, 1, 0, true}); }
void exact_zero_mant() { exact({0, 1, 1, 0, true}); }
void exact_too_large() { exact({velk::u64{1} << 61, 1, 1, 0, true}); }
void exact_empty_buffer() { exact({10, 1, 1, 0, true}, 0); }

flt2dec::FormatPart parts[flt2dec::EXP_PARTS];
// The bound works out as 21 + 295 = 316 bytes, more than buf provides.
void fixed_short_buffer() {
  // 1e300 needs up to 21 + (5 * 944) / 16 digits.
  flt2dec::SignedDecoded d = flt2dec::decode(1e300);
  (void)flt2dec::to_exact_fixed_str(d.decoded, false, flt2dec::Sign::Minus, 3,
                                    velk::Slice<u8>(buf, sizeof(buf)), parts);
}
// Here the 30 requested digits outgrow buf, and the 316-digit bound of 1e300 does not lower that
// need.
void exp_short_buffer() {
  flt2dec::SignedDecoded d = flt2dec::decode(1e300);
  (void)flt2dec::to_exact_exp_str(d.decoded, false, flt2dec::Sign::Minus, 30,
                                  false, velk::Slice<u8>(buf, sizeof(buf)),
                                  parts);
}

// The names are the arguments the program accepts, one broken contract per run, because a panic
// ends the process.
const velk_test::NamedCase CASES[] = {
    {"shortest_zero_mant", shortest_zero_mant},
    {"shortest_zero_minus", shortest_zero_minus},
    {"shortest_zero_plus", shortest_zero_plus},
    {"shortest_overflow", shortest_overflow},
    {"shortest_minus_above", shortest_minus_above},
    {"shortest_short_buffer", shortest_short_buffer},
    {"shortest_too_large", shortest_too_large},
    {"exact_zero_mant", exact_zero_mant},
    {"exact_too_large", exact_too_large},
    {"exact_empty_buffer", exact_empty_buffer},
    {"fixed_short_buffer", fixed_short_buffer},
    {"exp_short_buffer", exp_short_buffer},
};

} // namespace

int main(int argc, char **argv) {
  return velk_test::run_named_case(argc, argv, CASES);
}
