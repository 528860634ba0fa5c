// Debug of the core generic types, compact and alternate, through the
// format-string front end.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/src/any.h"
#include "core/src/ascii.h"
#include "core/src/char/methods.h"
#include "core/src/fmt/debug_forms.h"
#include "core/src/fmt/format_args.h"
#include "core/src/num/nonzero.h"
#include "core/src/sync/atomic.h"
#include "tests/support/fmt_sink.h"

namespace {

using velk::Str;
using velk_test::try_render;

// Serves only as a type to take a TypeId of; no value of it is ever formatted, so it needs no
// Debug of its own.
struct Plain {};

TEST(DebugForms, OptionAndResult) {
  velk::Option<int> some = velk::Some(5);
  velk::Option<int> none = velk::None;
  velk::Result<int, Str> ok = velk::Ok(1);
  velk::Result<int, Str> err = velk::Err(Str("bad"));
  // Ok() without an argument carries a Unit, whose own Debug is "()", hence the doubled
  // parentheses in "Ok(())".
  velk::Result<velk::Unit, int> unit_ok = velk::Ok();
  velk::Option<velk::Option<Str>> nested = velk::Some(velk::Some(Str("x")));
  EXPECT_EQ(try_render<"{:?}">(some), "Some(5)");
  EXPECT_EQ(try_render<"{:#?}">(some), "Some(\n    5,\n)");
  EXPECT_EQ(try_render<"{:?}">(none), "None");
  EXPECT_EQ(try_render<"{:#?}">(none), "None");
  EXPECT_EQ(try_render<"{:?}">(ok), "Ok(1)");
  EXPECT_EQ(try_render<"{:?}">(err), "Err(\"bad\")");
  EXPECT_EQ(try_render<"{:?}">(unit_ok), "Ok(())");
  EXPECT_EQ(try_render<"{:?}">(nested), "Some(Some(\"x\"))");
  // Each level of the alternate form indents what it wraps by four spaces and ends it with a
  // comma, so the inner value sits eight spaces deep and the inner closing parenthesis four.
  EXPECT_EQ(try_render<"{:#?}">(nested),
            "Some(\n    Some(\n        \"x\",\n    ),\n)");
  // The debug-hex flag reaches the value inside.
  EXPECT_EQ(try_render<"{:x?}">(velk::Option<int>(velk::Some(255))),
            "Some(ff)");
}

TEST(DebugForms, ViewsArraysAndPairs) {
  const int xs[] = {1, 2, 3};
  velk::Slice<const int> view(xs);
  velk::Slice<const int> empty;
  std::pair<int, Str> pair{7, "seven"};
  const Str words[] = {"a", "b\n"};
  EXPECT_EQ(try_render<"{:?}">(view), "[1, 2, 3]");
  EXPECT_EQ(try_render<"{:#?}">(view), "[\n    1,\n    2,\n    3,\n]");
  EXPECT_EQ(try_render<"{:?}">(empty), "[]");
  EXPECT_EQ(try_render<"{:?}">(xs), "[1, 2, 3]");
  // Elements go through their own Debug: the line feed in the second word comes out as a backslash
  // and an n, inside quotes.
  EXPECT_EQ(try_render<"{:?}">(words), "[\"a\", \"b\\n\"]");
  EXPECT_EQ(try_render<"{:?}">(pair), "(7, \"seven\")");
  EXPECT_EQ(try_render<"{:#?}">(pair), "(\n    7,\n    \"seven\",\n)");
  // A char array stays text.
  EXPECT_EQ(try_render<"{:?}">("q\""), "\"q\\\"\"");
}

TEST(DebugForms, NumbersPointersAndAtomics) {
  // Dereferencing the result of create relies on 42 being non-zero.
  auto nz = *velk::core::num::NonZero<unsigned>::create(42);
  velk::Atomic<int> counter{-3};
  velk::Atomic<bool> flag{true};
  const int *null_pointer = nullptr;
  EXPECT_EQ(try_render<"{:?}">(nz), "42");
  // 42 is 2 * 16 + 10, so upper-case debug hex gives "2A", with no 0x because the placeholder has
  // no '#'.
  EXPECT_EQ(try_render<"{:X?}">(nz), "2A");
  EXPECT_EQ(try_render<"{:?}">(counter), "-3");
  EXPECT_EQ(try_render<"{:?}">(flag), "true");
  // Width reaches the value inside the atomic: "true" has four characters, so two spaces fill the
  // six.
  EXPECT_EQ(try_render<"{:>6?}">(flag), "  true");
  EXPECT_EQ(try_render<"{:?}">(null_pointer), "0x0");
  EXPECT_EQ(try_render<"{:?}">(velk::Unit{}), "()");
}

TEST(DebugForms, TypeIdsAndErasedValues) {
  auto id = velk::core::any::TypeId::of<Plain>();
  char expected[64];
  // The expected text is built from the id itself, high half first, each half zero-padded to 16
  // digits. That makes 9 + 32 + 1 = 42 characters, which fits the buffer and stays below the width
  // of 50 used further down, so padding would show if it were applied.
  std::snprintf(expected, sizeof expected, "TypeId(0x%016llx%016llx)",
                static_cast<unsigned long long>(id.high()),
                static_cast<unsigned long long>(id.low()));
  EXPECT_EQ(try_render<"{:?}">(id), expected);
  // The padding of the placeholder does not reach the identity.
  EXPECT_EQ(try_render<"{:>50?}">(id), expected);
  // With both pointers null, the rendering has no value to read and must come out as fixed text.
  velk::core::any::AnyRef any{nullptr, nullptr};
  EXPECT_EQ(try_render<"{:?}">(any), "Any { .. }");
  // There are no fields to put on separate lines, so the alternate form equals the compact one.
  EXPECT_EQ(try_render<"{:#?}">(any), "Any { .. }");
}

} // namespace

namespace {

TEST(EscapeIterators, DisplayPadsAndDebugShowsTheTextLeft) {
  namespace ch = velk::core::char_;
  // An empty optional compares unequal to every wanted text, so a rendering that yields no string
  // fails its row.
  struct EscCase {
    std::optional<std::string> display, padded, debug;
    const char *display_want, *padded_want, *debug_want;
  };
  // Every rendering gets a fresh iterator, so none sees text used up by another. Width counts
  // characters, not bytes: the two-byte e-acute centred in three gets one dash on each side.
  // Precision cuts the escaped text, leaving three characters of the six in the 'a' row. Debug
  // escapes the remaining text once more, which doubles its backslashes.
  const EscCase cases[] = {
      {try_render<"{}">(ch::escape_debug(velk::Char(U'\n'))),
       try_render<"{:>4}">(ch::escape_debug(velk::Char(U'\n'))),
       try_render<"{:?}">(ch::escape_debug(velk::Char(U'\n'))), "\\n", "  \\n",
       "EscapeDebug(\"\\\\n\")"},
      {try_render<"{}">(ch::escape_debug(velk::Char(U'\u00e9'))),
       try_render<"{:-^3}">(ch::escape_debug(velk::Char(U'\u00e9'))),
       try_render<"{:?}">(ch::escape_debug(velk::Char(U'\u00e9'))), "\u00e9",
       "-\u00e9-", "EscapeDebug(\"\u00e9\")"},
      {try_render<"{}">(ch::escape_unicode(velk::Char(U'a'))),
       try_render<"{:.3}">(ch::escape_unicode(velk::Char(U'a'))),
       try_render<"{:?}">(ch::escape_unicode(velk::Char(U'a'))), "\\u{61}",
       "\\u{", "EscapeUnicode(\"\\\\u{61}\")"},
      {try_render<"{}">(ch::escape_default(velk::Char(U'"'))),
       try_render<"{:<3}">(ch::escape_default(velk::Char(U'"'))),
       try_render<"{:?}">(ch::escape_default(velk::Char(U'"'))), "\\\"",
       "\\\" ", "EscapeDefault(\"\\\\\\\"\")"},
      {try_render<"{}">(velk::core::ascii::escape_default(0x7f)),
       try_render<"{:>6}">(velk::core::ascii::escape_default(0x7f)),
       try_render<"{:?}">(velk::core::ascii::escape_default(0x7f)), "\\x7f",
       "  \\x7f", "EscapeDefault(\"\\\\x7f\")"},
  };
  for (const EscCase &c : cases) {
    SCOPED_TRACE(c.display_want);
    EXPECT_EQ(c.display, c.display_want);
    EXPECT_EQ(c.padded, c.padded_want);
    EXPECT_EQ(c.debug, c.debug_want);
  }
  // Character debug stays unpadded between its quotes.
  EXPECT_EQ(try_render<"{:>5?}">(velk::Char(U'\n')), "'\\n'");
}

} // namespace
