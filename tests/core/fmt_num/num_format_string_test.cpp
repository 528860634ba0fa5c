// Integers through format strings: the placeholder options the format string
// lowers into flags, width and precision reach the integer renderers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/src/fmt/format_args.h"
#include "core/src/fmt/num.h"
#include "tests/support/fmt_render.h"

namespace {

using U128 = unsigned __int128;
using I128 = __int128;

using velk_test::render;

// Both members are finished strings, so all rendering happens while the table is built and the
// loop only compares.
struct Case {
  std::string expected;
  std::string actual;
};

TEST(IntegerFormatStrings, OptionsReachTheRenderers) {
  // `{:1$}` takes its width from argument 1, so 12 is padded to five columns. `{:.*e}` takes its
  // precision from the first argument and the value from the next: 12345 with precision 2 drops
  // 45, which is below half, and gives 1.23e4. In `{:010.3e}` the zeros go between sign and
  // digits, and the total is ten characters.
  const Case cases[] = {
      {"+5", render<"{:+}">(5)},
      {"-0005", render<"{:05}">(-5)},
      {"0x00ff", render<"{:#06x}">(255)},
      {"0xFF", render<"{:#X}">(static_cast<velk::u8>(255))},
      {"0b11111111", render<"{:#b}">(static_cast<velk::i8>(-1))},
      {"0o10", render<"{:#o}">(8u)},
      {"1.2e3", render<"{:e}">(1200)},
      {"1.26e3", render<"{:.2e}">(1255L)},
      {"  -5.000E0", render<"{:10.3E}">(-5)},
      {"-005.000e0", render<"{:010.3e}">(-5LL)},
      {"ff", render<"{:x?}">(255)},
      {"FF", render<"{:X?}">(255)},
      {"0xff", render<"{:#x?}">(255)},
      {"-7", render<"{:?}">(-7)},
      {"***42****", render<"{:*^9}">(42)},
      {"   12", render<"{:1$}">(12, 5)},
      {"1.23e4", render<"{:.*e}">(2, 12345u)},
      {"340282366920938463463374607431768211455",
       render<"{}">(~static_cast<U128>(0))},
      {"-170141183460469231731687303715884105728",
       render<"{}">(static_cast<I128>(static_cast<U128>(1) << 127))},
      {"-42       17 0xff\n", render<"{} {:>8} {:#x}\n">(-42L, 17u, 255ul)},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.actual, c.expected);
}

} // namespace
