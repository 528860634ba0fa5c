// Renders padded fields through libvelk.so into a sink that declares it only
// collects bytes and into one that does not, and prints each sink's calls
// ("s:" a write_str, "c:" a write_char), one per line. Built as a PIE and as
// a non-PIE program: the padding operations in the library must recognise
// the collecting sink whichever address the program sees for its table.
#include <cstdio>
#include <string>

#include "core/src/fmt/format_args.h"

namespace fmt = velk::core::fmt;

namespace {

struct Recorder {
  std::string calls;
  fmt::Result write_str(velk::Str s) {
    calls += "s:" + std::string(s.as_ptr(), s.len()) + "\n";
    return velk::Ok();
  }
  fmt::Result write_char(velk::Char c) {
    calls += "c:" + std::string(1, static_cast<char>(c.to_u32())) + "\n";
    return velk::Ok();
  }
};

struct Declared : Recorder {
  static constexpr bool BATCHED_FILL = true;
};

} // namespace

int main() {
  Declared declared;
  Recorder plain;
  if (velk::write<"{:->3}{:=<70}">(declared, 7, velk::Str("x")).is_err() ||
      velk::write<"{:->3}">(plain, 7).is_err())
    return 1;
  std::printf("declared\n%splain\n%s", declared.calls.c_str(),
              plain.calls.c_str());
  return 0;
}
