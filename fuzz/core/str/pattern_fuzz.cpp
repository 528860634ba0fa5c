// Differential fuzzing of substring search, split and the step streams:
// a haystack and a needle drawn from a few one- to four-byte characters,
// checked against the naive search (tests/support/search_reference.h).
//
// Input layout: byte 0 is the needle's length in characters (mod 16); every
// later byte picks one character (its low three bits), the needle's first,
// then the haystack's.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/support/search_reference.h"

namespace {

constexpr const char *ALPHABET[8] = {
    "a", "b", "a", "\u00e9", "\u00e8", "\u20ac", "\u0429", "\U0001f600"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  const size_t needle_chars = data[0] % 16;
  std::string needle, hay;
  for (size_t i = 1; i < size; ++i) {
    const char *c = ALPHABET[data[i] & 7];
    if (i - 1 < needle_chars)
      needle += c;
    else
      hay += c;
  }
  if (!velk_test::search_reference::check_pair(hay, needle).empty())
    __builtin_trap();
  return 0;
}
