// Differential fuzzing of integer parsing: the input after its first byte as
// text, parsed in every width and signedness in the radix the first byte
// picks (2-36), against the reference model of the integer rules.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/src/num/from_ascii_radix.h"
#include "tests/support/int_parse_reference.h"

namespace {

namespace num = velk::core::num;
namespace ref = velk_test::int_parse_reference;

// Parses s as T and traps unless the outcome equals the reference's, in value or in error kind. U
// must be the unsigned type of T's width, and bits that width.
template <class T, class U>
void check(const std::string &s, unsigned radix, int bits, bool is_signed) {
  auto r = num::from_str_radix<T>(velk::Str(s.data(), s.size()), radix);
  ref::Outcome want = ref::parse(s, radix, bits, is_signed);
  if (r.is_ok()) {
    // Going through U keeps a negative result from sign-extending to 128 bits: -1 as signed char
    // compares as 0xFF.
    if (want.kind != ref::Kind::Ok ||
        want.pattern != static_cast<ref::U128>(static_cast<U>(r.unwrap())))
      __builtin_trap();
    return;
  }
  // Every error kind below replaces this Ok or traps, so an error where the reference accepts the
  // text ends in a mismatch.
  ref::Kind got = ref::Kind::Ok;
  switch (r.unwrap_err().kind()) {
  case num::IntErrorKind::Empty:
    got = ref::Kind::Empty;
    break;
  case num::IntErrorKind::InvalidDigit:
    got = ref::Kind::InvalidDigit;
    break;
  case num::IntErrorKind::PosOverflow:
    got = ref::Kind::PosOverflow;
    break;
  case num::IntErrorKind::NegOverflow:
    got = ref::Kind::NegOverflow;
    break;
  // Zero counts as a failure for any text, whatever the reference says.
  case num::IntErrorKind::Zero:
    __builtin_trap();
  }
  if (got != want.kind)
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  // Byte 0 gives radix 2, 34 gives 36, and 35 wraps back to 2.
  unsigned radix = 2 + data[0] % 35;
  // A one-byte input leaves s empty, which exercises the empty-text case.
  std::string s(reinterpret_cast<const char *>(data + 1), size - 1);
  check<signed char, unsigned char>(s, radix, 8, true);
  check<short, unsigned short>(s, radix, 16, true);
  check<int, unsigned>(s, radix, 32, true);
  check<long, unsigned long>(s, radix, 64, true);
  check<__int128, unsigned __int128>(s, radix, 128, true);
  check<unsigned char, unsigned char>(s, radix, 8, false);
  check<unsigned short, unsigned short>(s, radix, 16, false);
  check<unsigned, unsigned>(s, radix, 32, false);
  check<unsigned long, unsigned long>(s, radix, 64, false);
  check<unsigned __int128, unsigned __int128>(s, radix, 128, false);
  return 0;
}
