// A shared object that formats with forty distinct format strings, as a
// program's plug-in would: loaded, called and unloaded by the child
// alloc_fmt_unload, and compiled on its own by tools/check_format_symbols.sh
// to show what its format strings leave in an object.
#include "alloc/src/fmt.h"

// Forty lines over the same argument types in a few shapes: plain,
// padded, radix, debug and width-from-argument placeholders. With
// VELK_TEST_ONE_OF_EACH, only the first line of each shape.
#if VELK_TEST_ONE_OF_EACH
#define VELK_TEST_LINES(X) X(0) X(1) X(2) X(3)
#else
// clang-format off
#define VELK_TEST_LINES(X)                                                     \
  X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13)    \
  X(14) X(15) X(16) X(17) X(18) X(19) X(20) X(21) X(22) X(23) X(24) X(25)      \
  X(26) X(27) X(28) X(29) X(30) X(31) X(32) X(33) X(34) X(35) X(36) X(37)      \
  X(38) X(39)
// clang-format on
#endif

namespace {

// A sink type of the plug-in's own.
struct Append {
  velk::String &out;
  velk::core::fmt::Result write_str(velk::Str s) {
    out.push_str(s);
    return velk::Ok();
  }
};

void append(velk::String &out, int i, unsigned u, long l, velk::Str s) {
#define VELK_TEST_LINE(N)                                                      \
  if constexpr (N % 4 == 0)                                                    \
    out.push_str(velk::format<"line " #N ": {} and {}\n">(i, s).as_str());     \
  else if constexpr (N % 4 == 1)                                               \
    out.push_str(                                                              \
        velk::format<"line " #N ": [{:>6}] [{:<5}]\n">(u, s).as_str());        \
  else if constexpr (N % 4 == 2)                                               \
    out.push_str(                                                              \
        velk::format<"line " #N ": {:#x} {} {:?}\n">(l, s, i).as_str());       \
  else                                                                         \
    (void)velk::write<"line " #N ": {:>1$}|\n">(Append{out}, i, u);
  VELK_TEST_LINES(VELK_TEST_LINE)
#undef VELK_TEST_LINE
}

} // namespace

// Writes the forty lines into `buf` (at most `cap` bytes) and returns their
// total length.
extern "C" unsigned long velk_test_forty_formats(char *buf, unsigned long cap);
extern "C" unsigned long velk_test_forty_formats(char *buf, unsigned long cap) {
  velk::String out;
  append(out, -7, 6u, 255, velk::Str("ab"));
  unsigned long n = out.len() < cap ? out.len() : cap;
  __builtin_memcpy(buf, out.as_ptr(), n);
  return out.len();
}
