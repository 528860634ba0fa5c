// The escapes of whole strings.
#include "core/src/str/escape.h"

#include <gtest/gtest.h>

#include "tests/support/fmt_render.h"

namespace {

namespace fmt = velk::core::fmt;
namespace str = velk::core::str;

TEST(StrEscape, DebugEscapesExtendersOnlyAtTheStart) {
  EXPECT_EQ(velk_test::render<fmt::Display>(str::escape_debug("\xCC\x81"
                                                              "e\xCC\x81")),
            "\\u{301}e\xCC\x81");
  EXPECT_EQ(velk_test::render<fmt::Display>(str::escape_debug("'\"\t\\")),
            "\\'\\\"\\t\\\\");
  EXPECT_EQ(velk_test::render<fmt::Display>(str::escape_debug("\xE2\x80\x8B")),
            "\\u{200b}");
}

TEST(StrEscape, DefaultAndUnicode) {
  EXPECT_EQ(velk_test::render<fmt::Display>(str::escape_default("a\xC3\xA9\n")),
            "a\\u{e9}\\n");
  EXPECT_EQ(velk_test::render<fmt::Display>(str::escape_unicode("a\xC3\xA9")),
            "\\u{61}\\u{e9}");
}

} // namespace
