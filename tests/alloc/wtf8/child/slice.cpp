// Slicing WTF-8 off a code-point boundary, and backwards.
#include "alloc/src/wtf8.h"
#include "tests/support/named_case.h"

namespace {

// The bytes are 'a' at 0, C3 A9 at 1 and 2, and 'z' at 3, so an end of 2 falls inside the two-byte
// character.
void off_boundary() {
  velk::alloc::wtf8::Wtf8Buf b =
      velk::alloc::wtf8::Wtf8Buf::from_str("a\xC3\xA9z");
  (void)b.as_slice().slice(0, 2);
}
// Both 1 and 2 are boundaries in "abc", which leaves the order of the ends as the sole reason to
// panic.
void reversed() {
  velk::alloc::wtf8::Wtf8Buf b = velk::alloc::wtf8::Wtf8Buf::from_str("abc");
  (void)b.as_slice().slice(2, 1);
}

const velk_test::NamedCase CASES[] = {
    {"off_boundary", off_boundary},
    {"reversed", reversed},
};

} // namespace

int main(int argc, char **argv) {
  return velk_test::run_named_case(argc, argv, CASES);
}
