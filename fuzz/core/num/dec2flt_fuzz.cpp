// Differential fuzzing of float parsing: the input as text, parsed as f64
// and f32 and compared bit for bit with glibc's strtod and strtof wherever
// the text is a literal the parser accepts (strtod reads more forms:
// hexadecimal, leading white space, partial texts), and never accepted
// where strtod does not read the whole text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/src/num/dec2flt/dec2flt.h"

namespace {

namespace dec2flt = velk::core::num::dec2flt;

bool is_special(const std::string &s) {
  std::string t;
  for (char c : s)
    t += static_cast<char>(c | 0x20);
  if (!t.empty() && (t[0] == '+' || t[0] == '-'))
    t.erase(0, 1);
  return t == "inf" || t == "infinity" || t == "nan";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string s(reinterpret_cast<const char *>(data), size);
  velk::Str text(s.data(), s.size());
  auto r64 = dec2flt::from_str<double>(text);
  auto r32 = dec2flt::from_str<float>(text);
  (void)dec2flt::from_str<velk::f16>(text);
  if (r64.is_ok() != r32.is_ok())
    __builtin_trap();
  if (s.find('\0') != std::string::npos)
    return 0;
  if (r64.is_err()) {
    // A text of decimal-literal characters that strtod reads whole is a
    // literal: it must have been accepted.
    bool decimal_chars = !s.empty() && s.find_first_not_of("0123456789.eE+-") ==
                                           std::string::npos;
    char *end = nullptr;
    (void)std::strtod(s.c_str(), &end);
    if (decimal_chars && end == s.c_str() + s.size())
      __builtin_trap();
    return 0;
  }
  // Accepted: strtod must read the whole text and agree.
  char *end = nullptr;
  double ref = std::strtod(s.c_str(), &end);
  float ref32 = std::strtof(s.c_str(), nullptr);
  if (end != s.c_str() + s.size())
    __builtin_trap();
  double got = r64.unwrap();
  float got32 = r32.unwrap();
  if (is_special(s)) {
    if (std::isnan(got) != std::isnan(ref) ||
        std::signbit(got) != std::signbit(ref))
      __builtin_trap();
    return 0;
  }
  if (std::memcmp(&got, &ref, sizeof(got)) != 0 ||
      std::memcmp(&got32, &ref32, sizeof(got32)) != 0)
    __builtin_trap();
  return 0;
}
