// Breaks one size contract of the big numbers, named by its argument; the
// tests check the panic on standard error.
#include "core/src/num/bignum.h"
#include "tests/support/named_case.h"

namespace {

using velk::core::num::bignum::Big32x40;

Big32x40 top_bit() {
  Big32x40 x = Big32x40::from_small(1);
  x.mul_pow2(1279);
  return x;
}

void mul_pow2() { top_bit().mul_pow2(1); }
void mul_small() { top_bit().mul_small(3); }
void add() {
  Big32x40 x = top_bit();
  x.add(top_bit());
}
void mul_digits() {
  Big32x40 x = Big32x40::from_small(1);
  x.mul_pow2(700);
  x.mul_digits(Big32x40(x).digits());
}
void sub() { Big32x40::from_small(1).sub(Big32x40::from_small(2)); }

const velk_test::NamedCase CASES[] = {
    {"mul_pow2", mul_pow2}, {"mul_small", mul_small},
    {"add", add},           {"mul_digits", mul_digits},
    {"sub", sub},
};

} // namespace

int main(int argc, char **argv) {
  return velk_test::run_named_case(argc, argv, CASES);
}
