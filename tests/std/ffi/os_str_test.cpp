// OS strings: bytes that are not UTF-8 kept exactly, the conversions, the
// boundary rule and its panics, and an OsString as a text sink.
#include "std/src/ffi/os_str.h"

#include <string>

#include <gtest/gtest.h>

#include "core/src/fmt/format_args.h"
#include "tests/support/catch_panic.h"
#include "tests/support/fmt_render.h"

namespace {

using velk::u8;
using velk::std::ffi::OsStr;
using velk::std::ffi::OsString;

std::string str(OsStr s) {
  return std::string(reinterpret_cast<const char *>(s.as_bytes().as_ptr()),
                     s.len());
}

TEST(OsStr, BytesThatAreNotUtf8RoundTrip) {
  OsStr raw("a\xFF\xC3");
  EXPECT_TRUE(raw.to_str().is_err());
  EXPECT_EQ(raw.to_str().error_ref().valid_up_to, 1u);
  OsString owned = raw.to_os_string();
  EXPECT_EQ(owned, raw);
  auto s = velk::cxx::move(owned).into_string();
  ASSERT_TRUE(s.is_err());
  EXPECT_EQ(str(s.error_ref().as_os_str()), "a\xFF\xC3");
  auto boxed = raw.to_os_string().into_boxed_os_str();
  EXPECT_EQ(str(boxed.as_os_str()), "a\xFF\xC3");
  EXPECT_EQ(str(velk::cxx::move(boxed).into_os_string().as_os_str()),
            "a\xFF\xC3");
  EXPECT_EQ(std::string(OsStr("ok").to_str().value_ref().as_bytes().begin(),
                        OsStr("ok").to_str().value_ref().as_bytes().end()),
            "ok");
  auto lossy = raw.to_string_lossy();
  EXPECT_TRUE(lossy.is_owned());
  EXPECT_EQ(str(OsStr(lossy.as_str())), "a\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_TRUE(OsStr("ok").to_string_lossy().is_borrowed());
}

TEST(OsStr, AsciiCase) {
  OsStr s("aBz\xFF\xC3\xA9");
  EXPECT_EQ(str(s.to_ascii_uppercase().as_os_str()), "ABZ\xFF\xC3\xA9");
  EXPECT_EQ(str(s.to_ascii_lowercase().as_os_str()), "abz\xFF\xC3\xA9");
  EXPECT_TRUE(s.eq_ignore_ascii_case("AbZ\xFF\xC3\xA9"));
  EXPECT_FALSE(s.eq_ignore_ascii_case("AbZ\xFF\xC3\x89"));
}

TEST(OsStr, Renderings) {
  EXPECT_EQ(velk_test::render<"{}">(OsStr("f\xFFo")), "f\xEF\xBF\xBDo");
  EXPECT_EQ(velk_test::render<"{:?}">(OsStr("f\xFFo\"\n")),
            "\"f\\xFFo\\\"\\n\"");
  EXPECT_EQ(velk_test::render<"{}">(OsStr("\xF0\x9F\x98")), "\xEF\xBF\xBD");
}

TEST(OsString, IsATextSink) {
  OsString s = OsString::from("n=");
  ASSERT_TRUE(
      velk::core::fmt::write(velk::core::fmt::Write::from(s),
                             velk::core::fmt::format_args<"{}-{}">(7, "x"))
          .is_ok());
  EXPECT_EQ(str(s.as_os_str()), "n=7-x");
}

TEST(OsString, TruncateChecksTheBoundaryRule) {
  // 'a' U+00E9 U+1F600 then a lone continuation byte.
  const char text[] = "a\xC3\xA9\xF0\x9F\x98\x80\x80";
  struct Case {
    velk::usize index;
    bool ok;
  } cases[] = {{0, true},  {1, true},  {2, false}, {3, true}, {4, false},
               {5, false}, {6, false}, {7, true},  {8, true}};
  for (const Case &c : cases) {
    OsString s = OsString::from(text);
    auto message = velk_test::panic_message([&] { s.truncate(c.index); });
    if (c.ok) {
      EXPECT_FALSE(message) << c.index;
      EXPECT_EQ(s.len(), c.index);
    } else {
      EXPECT_EQ(message, "byte index " + std::to_string(c.index) +
                             " is not an OsStr boundary");
    }
  }
  OsString s = OsString::from("ab");
  EXPECT_EQ(velk_test::panic_message([&] { s.truncate(3); }),
            std::optional<std::string>("mid > len"));
}

} // namespace
