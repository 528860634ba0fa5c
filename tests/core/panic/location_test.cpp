// Location and PanicInfo: their display and debug forms and the order of
// locations.
#include "core/src/panic/location.h"

#include <gtest/gtest.h>
#include <string>

#include "core/src/fmt/format_args.h"
#include "core/src/panic/location_fmt.h"
#include "core/src/panic/panic_info.h"
#include "tests/support/fmt_render.h"

namespace {

using velk::core::panic::Location;

Location at(const char *file, velk::u32 line, velk::u32 col) {
  return Location{file, std::char_traits<char>::length(file), line, col};
}

TEST(Location, DisplaysAsFileLineColumn) {
  EXPECT_EQ(velk_test::render<velk::core::fmt::Display>(at("src/a.cpp", 12, 5)),
            "src/a.cpp:12:5");
  // The options of the placeholder are not applied.
  EXPECT_EQ(velk_test::render<"[{:>30}]">(at("b", 0, 4294967295u)),
            "[b:0:4294967295]");
}

TEST(Location, DebugIsTheStructForm) {
  struct Case {
    Location loc;
    const char *plain;
    const char *alternate;
  };
  const Case cases[] = {
      {at("src/a.cpp", 3, 9),
       "Location { file: \"src/a.cpp\", line: 3, column: 9 }",
       "Location {\n    file: \"src/a.cpp\",\n    line: 3,\n    column: 9,\n}"},
      // Quotes, backslashes and control characters are escaped.
      {at("a\"b\\c\td\x01\x1f", 1, 2),
       "Location { file: \"a\\\"b\\\\c\\td\\u{1}\\u{1f}\", line: 1, column: 2 "
       "}",
       "Location {\n    file: \"a\\\"b\\\\c\\td\\u{1}\\u{1f}\",\n    line: 1,\n"
       "    column: 2,\n}"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(velk_test::render<"{:?}">(c.loc), c.plain);
    EXPECT_EQ(velk_test::render<"{:#?}">(c.loc), c.alternate);
  }
}

TEST(Location, OrdersByFileThenLineThenColumn) {
  // Ascending; each row is smaller than the next.
  const Location ascending[] = {
      at("", 9, 9),      at("a", 1, 1),         at("a", 1, 2),
      at("a", 2, 0),     at("a.cpp", 0, 0),     // a prefix before its extension
      at("a\x7f", 0, 0), at("a\xc3\xa9", 0, 0), // byte-wise, unsigned
      at("b", 0, 0),
  };
  constexpr size_t N = sizeof ascending / sizeof ascending[0];
  for (size_t i = 0; i < N; ++i)
    for (size_t j = 0; j < N; ++j) {
      SCOPED_TRACE(testing::Message() << i << " against " << j);
      EXPECT_EQ(ascending[i] < ascending[j], i < j);
      EXPECT_EQ(ascending[i] == ascending[j], i == j);
    }
  // Equality looks at the text, not at where it is stored.
  std::string copy = "a.cpp";
  EXPECT_EQ(at(copy.c_str(), 0, 0), at("a.cpp", 0, 0));
}

TEST(Location, CallerIsTheCallSite) {
  Location here = Location::caller();
  EXPECT_EQ(here.line, static_cast<velk::u32>(__LINE__ - 1));
  std::string file(here.file, here.file_len);
  EXPECT_NE(file.find("location_test.cpp"), std::string::npos) << file;
}

TEST(PanicInfo, DisplaysLocationThenMessage) {
  Location loc = at("lib.cpp", 7, 3);
  int n = 4;
  auto args = velk::format_args<"bad {} here">(n);
  velk::core::panic::PanicInfo info{&args.get(), &loc, true, false};
  EXPECT_EQ(velk_test::render<velk::core::fmt::Display>(info),
            "panicked at lib.cpp:7:3:\nbad 4 here");
}

} // namespace
