// Integers through format strings: the placeholder options the format string
// lowers into flags, width and precision reach the integer renderers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/src/fmt/format_args.h"
#include "core/src/fmt/num.h"
#include "tests/core/fmt_num/render.h"

namespace {

using U128 = unsigned __int128;
using I128 = __int128;

template <velk::core::fmt::FormatString S, class... A>
std::string format(const A &...args) {
  num_test::StringSink sink;
  if (velk::write<S>(sink, args...).is_err())
    return "<error>";
  return sink.out;
}

struct Case {
  std::string expected;
  std::string actual;
};

TEST(IntegerFormatStrings, OptionsReachTheRenderers) {
  const Case cases[] = {
      {"+5", format<"{:+}">(5)},
      {"-0005", format<"{:05}">(-5)},
      {"0x00ff", format<"{:#06x}">(255)},
      {"0xFF", format<"{:#X}">(static_cast<velk::u8>(255))},
      {"0b11111111", format<"{:#b}">(static_cast<velk::i8>(-1))},
      {"0o10", format<"{:#o}">(8u)},
      {"1.2e3", format<"{:e}">(1200)},
      {"1.26e3", format<"{:.2e}">(1255L)},
      {"  -5.000E0", format<"{:10.3E}">(-5)},
      {"-005.000e0", format<"{:010.3e}">(-5LL)},
      {"ff", format<"{:x?}">(255)},
      {"FF", format<"{:X?}">(255)},
      {"0xff", format<"{:#x?}">(255)},
      {"-7", format<"{:?}">(-7)},
      {"***42****", format<"{:*^9}">(42)},
      {"   12", format<"{:1$}">(12, 5)},
      {"1.23e4", format<"{:.*e}">(2, 12345u)},
      {"340282366920938463463374607431768211455",
       format<"{}">(~static_cast<U128>(0))},
      {"-170141183460469231731687303715884105728",
       format<"{}">(static_cast<I128>(static_cast<U128>(1) << 127))},
      {"-42       17 0xff\n", format<"{} {:>8} {:#x}\n">(-42L, 17u, 255ul)},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.actual, c.expected);
}

} // namespace
