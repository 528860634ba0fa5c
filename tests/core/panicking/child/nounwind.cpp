// The core entry points that may not unwind, one per argument: each ends
// the process after its report.
#include "core/src/panicking.h"
#include "tests/support/named_case.h"

namespace {

namespace panicking = velk::core::panicking;

constexpr velk_test::NamedCase CASES[] = {
    {"in_cleanup", [] { panicking::panic_in_cleanup(); }},
    {"cannot_unwind", [] { panicking::panic_cannot_unwind(); }},
    {"null_pointer", [] { panicking::panic_null_pointer_dereference(); }},
    {"misaligned",
     [] { panicking::panic_misaligned_pointer_dereference(8, 0x1003); }},
    {"invalid_enum",
     [] {
       panicking::panic_invalid_enum_construction((velk::u128{0xdead} << 64) |
                                                  0xbeef);
     }},
};

} // namespace

int main(int argc, char **argv) {
  return velk_test::run_named_case(argc, argv, CASES);
}
