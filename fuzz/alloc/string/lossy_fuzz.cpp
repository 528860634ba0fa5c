// Differential fuzzing of the lossy conversions and of character counting:
// String::from_utf8_lossy against the reference chunker, the character
// count of the result against a decode of it, and the UTF-16 conversions
// against a round trip through the result.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "alloc/src/borrow.h"
#include "alloc/src/string.h"
#include "core/src/str/count.h"
#include "tests/support/utf8_reference.h"

namespace {

using velk::Slice;
using velk::u16;
using velk::u8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Slice<const u8> bytes(data, size);
  velk::CowStr lossy = velk::String::from_utf8_lossy(bytes);
  std::string want = velk_test::utf8_ref::lossy(data, size);
  velk::Str got = lossy.as_str();
  if (std::string(got.as_ptr(), got.len()) != want)
    __builtin_trap();
  if (lossy.is_borrowed() != velk_test::utf8_ref::validate(data, size).ok)
    __builtin_trap();

  // Count the characters of valid text by decoding it.
  size_t chars = 0;
  for (velk::core::str::Chars it = got.chars(); it.next().is_some();)
    ++chars;
  if (velk::core::str::count::do_count_chars(got) != chars ||
      velk::core::str::count::char_count_general_case(got) != chars ||
      got.chars().count() != chars)
    __builtin_trap();

  // The same bytes as UTF-16 units: valid exactly when no unit is a lone
  // surrogate, and the lossy form encodes back to the same units when valid.
  std::vector<u16> units(size / 2);
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<u16>(data[2 * i] | (data[2 * i + 1] << 8));
  Slice<const u16> us(units.data(), units.size());
  auto strict = velk::String::from_utf16(us);
  velk::String loose = velk::String::from_utf16_lossy(us);
  if (strict.is_ok()) {
    if (!(strict.value_ref() == loose.as_str()))
      __builtin_trap();
    std::vector<u16> back;
    for (velk::core::str::Chars it = loose.as_str().chars();
         auto c = it.next();) {
      u16 buf[2];
      size_t n = velk::core::char_::encode_utf16(*c, buf);
      back.insert(back.end(), buf, buf + n);
    }
    if (back != units)
      __builtin_trap();
  }
  auto le = velk::String::from_utf16le(Slice<const u8>(data, size));
  if (le.is_ok() != (strict.is_ok() && size % 2 == 0))
    __builtin_trap();
  return 0;
}
