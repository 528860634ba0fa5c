// Parses with a radix outside 2..36, as its argument names; the tests check
// the panic on standard error. The radix is checked before the text, so an
// empty text panics too.
#include "core/src/num/from_ascii_radix.h"
#include "tests/support/named_case.h"

namespace {

volatile unsigned radix_37 = 37, radix_1 = 1, radix_0 = 0;

void with_37() { (void)velk::core::num::from_str_radix<int>("1", radix_37); }
void with_1() {
  (void)velk::core::num::from_str_radix<unsigned char>("1", radix_1);
}
void with_0_empty() {
  (void)velk::core::num::from_str_radix<unsigned __int128>("", radix_0);
}

const velk_test::NamedCase CASES[] = {
    {"radix_37", with_37},
    {"radix_1", with_1},
    {"radix_0_empty", with_0_empty},
};

} // namespace

int main(int argc, char **argv) {
  return velk_test::run_named_case(argc, argv, CASES);
}
