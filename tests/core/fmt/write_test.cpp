// core::fmt::write over hand-built Arguments: the piece and argument walk,
// placeholder options, count arguments and stopping at the first error.
#include "core/src/fmt/formatter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/src/fmt/rt.h"
#include "core/src/fmt/text.h"
#include "tests/core/fmt/sinks.h"

namespace {

namespace fmt = velk::core::fmt;
namespace rt = velk::core::fmt::rt;
namespace flags = velk::core::fmt::flags;
using fmt_test::FailingSink;
using fmt_test::RecordingSink;
using fmt_test::StringSink;
using velk::Slice;
using velk::Str;

// Arguments hold a value as an untyped pointer beside the function that formats it. The cast is
// unchecked, so this may only be paired with the address of a Str.
fmt::Result display_str(const void *v, fmt::Formatter &f) {
  return fmt::Display<Str>::fmt(*static_cast<const Str *>(v), f);
}

// Writes nothing before failing, so whatever the sink holds afterwards came from the walk itself.
fmt::Result always_fails(const void *, fmt::Formatter &) {
  return velk::Err(fmt::Error{});
}

// Records the options each call sees.
std::vector<fmt::FormattingOptions> seen;
// Produces no output, so a test using it sees only the pieces in its sink. The list it appends to
// is shared by the tests, which is why each one clears it before calling write.
fmt::Result record_options(const void *, fmt::Formatter &f) {
  seen.push_back(f.options());
  return velk::Ok();
}

// Leaves the changed options on the formatter when it returns, so a later argument can show
// whether they were reset in between.
fmt::Result set_width_7(const void *, fmt::Formatter &f) {
  fmt::FormattingOptions o = f.options();
  o.set_width(velk::Some(uint16_t{7}));
  f.set_options(o);
  return velk::Ok();
}

// Arguments refer to these by address, so they live at namespace scope and outlast each call.
const Str X = "x";
const Str Y = "y";

TEST(Write, PiecesOnly) {
  const Str abc[] = {"abc"};
  RecordingSink sink;
  ASSERT_TRUE(fmt::write(fmt::Write::from(sink), fmt::Arguments::new_const(abc))
                  .is_ok());
  EXPECT_EQ(sink.calls, std::vector<std::string>{"s:abc"});

  // A default Arguments has neither pieces nor arguments, and the sink must not be called at all,
  // not even with an empty string.
  RecordingSink empty;
  ASSERT_TRUE(fmt::write(fmt::Write::from(empty), fmt::Arguments{}).is_ok());
  EXPECT_TRUE(empty.calls.empty());
}

TEST(Write, SkipsEmptyPiecesButWritesTheTrailingOne) {
  // Each argument follows the piece of the same index and the last piece closes the output: "", x,
  // "-", y, "". The collected text is "x-y" whether or not empty pieces are written, so only the
  // call log shows that the leading one is skipped and the trailing one arrives as "s:".
  const Str pieces[] = {"", "-", ""};
  const rt::Argument args[] = {rt::Argument::new_value(&X, &display_str),
                               rt::Argument::new_value(&Y, &display_str)};
  RecordingSink sink;
  ASSERT_TRUE(
      fmt::write(fmt::Write::from(sink), fmt::Arguments{pieces, args, {}})
          .is_ok());
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"s:x", "s:-", "s:y", "s:"}));
  EXPECT_EQ(sink.out, "x-y");
}

// Fewer pieces than arguments breaks the producer's promise; the missing
// pieces read as empty instead of past the end of the list.
TEST(Write, MissingPiecesCountAsEmpty) {
  // The walk is "a", x, a missing piece, y, which gives "axy". With no pieces at all, both
  // arguments must still be rendered.
  const Str pieces[] = {"a"};
  const rt::Argument args[] = {rt::Argument::new_value(&X, &display_str),
                               rt::Argument::new_value(&Y, &display_str)};
  StringSink sink;
  ASSERT_TRUE(
      fmt::write(fmt::Write::from(sink), fmt::Arguments{pieces, args, {}})
          .is_ok());
  EXPECT_EQ(sink.out, "axy");
  StringSink none;
  ASSERT_TRUE(
      fmt::write(fmt::Write::from(none), fmt::Arguments{{}, args, {}}).is_ok());
  EXPECT_EQ(none.out, "xy");
}

TEST(Write, OptionsAreNotResetWithoutPlaceholders) {
  const Str pieces[] = {"", ""};
  // The first argument sets the width and the second reports what it finds. With an empty
  // placeholder list nothing loads options between them, so the 7 must still be there.
  const rt::Argument args[] = {rt::Argument::new_value(&X, &set_width_7),
                               rt::Argument::new_value(&X, &record_options)};
  seen.clear();
  StringSink sink;
  ASSERT_TRUE(
      fmt::write(fmt::Write::from(sink), fmt::Arguments{pieces, args, {}})
          .is_ok());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].width, 7);
}

TEST(Write, PlaceholdersLoadFlagsAndCounts) {
  const Str pieces[] = {"[", "|", "]"};
  // Only argument 0 is ever formatted. The other two are counts that the placeholders look up by
  // index, so they add nothing to the output, which stays "[|]".
  const rt::Argument args[] = {rt::Argument::new_value(&X, &record_options),
                               rt::Argument::from_count(300),
                               rt::Argument::from_count(65535)};
  // The fill character shares one word with the flag bits, hence the '*' or-ed in among them.
  const uint32_t first = flags::ALWAYS_SET | flags::ALIGN_LEFT | '*' |
                         flags::WIDTH | flags::PRECISION;
  const uint32_t second = flags::DEFAULT | flags::WIDTH | flags::SIGN_MINUS;
  // Each entry gives the precision, the width, the index of the argument to format and the flags,
  // in that order. The first takes its precision from argument 1 (300) and has a literal width of
  // 12. The second has no precision, which reads back as 0, and takes its width from argument 2,
  // where 65535 is the largest value a 16-bit width can hold.
  const rt::Placeholder placeholders[] = {
      {rt::Count::param(1), rt::Count::is(12), 0, first},
      {rt::Count::implied(), rt::Count::param(2), 0, second},
  };
  seen.clear();
  StringSink sink;
  ASSERT_TRUE(fmt::write(fmt::Write::from(sink),
                         fmt::Arguments{pieces, args, placeholders})
                  .is_ok());
  EXPECT_EQ(sink.out, "[|]");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], fmt_test::options(first, 12, 300));
  EXPECT_EQ(seen[1], fmt_test::options(second, 65535, 0));
}

TEST(Write, FirstFormattingErrorStopsTheOutput) {
  const Str pieces[] = {"a", "b", "c"};
  // The failing argument comes first, so "b", y and "c" must not reach the sink: an error ends the
  // walk instead of skipping one argument.
  const rt::Argument args[] = {rt::Argument::new_value(&X, &always_fails),
                               rt::Argument::new_value(&Y, &display_str)};
  RecordingSink sink;
  EXPECT_TRUE(
      fmt::write(fmt::Write::from(sink), fmt::Arguments{pieces, args, {}})
          .is_err());
  EXPECT_EQ(sink.calls, std::vector<std::string>{"s:a"});
}

TEST(Write, FirstSinkErrorStopsTheOutput) {
  const Str pieces[] = {"a", "b", "c"};
  const rt::Argument args[] = {rt::Argument::new_value(&X, &display_str),
                               rt::Argument::new_value(&Y, &display_str)};
  // A full run makes five sink calls, a, x, b, y and c, so these limits make each of them fail in
  // turn. With ok at 2 the sink holds "ax" and has seen three calls, the third being the one that
  // failed. A higher count would mean that writing went on after the error.
  for (size_t ok = 0; ok < 5; ++ok) {
    FailingSink sink{ok};
    EXPECT_TRUE(
        fmt::write(fmt::Write::from(sink), fmt::Arguments{pieces, args, {}})
            .is_err());
    EXPECT_EQ(sink.out, std::string("axbyc").substr(0, ok));
    EXPECT_EQ(sink.calls, ok + 1);
  }
}

// A nested Arguments renders from fresh options: the outer width does not
// apply to it.
TEST(Write, ArgumentsDisplayIgnoresOuterOptions) {
  const Str inner_pieces[] = {"<", ">"};
  const rt::Argument inner_args[] = {rt::Argument::new_value(&X, &display_str)};
  const fmt::Arguments inner{inner_pieces, inner_args, {}};
  for (bool debug : {false, true}) {
    StringSink sink;
    // If the outer width of 10 reached the nested value, spaces would appear around or inside
    // "<x>".
    fmt::Formatter f(fmt::Write::from(sink),
                     fmt_test::options(flags::DEFAULT | flags::WIDTH, 10));
    fmt::Result r = debug ? fmt::Debug<fmt::Arguments>::fmt(inner, f)
                          : fmt::Display<fmt::Arguments>::fmt(inner, f);
    ASSERT_TRUE(r.is_ok());
    EXPECT_EQ(sink.out, "<x>");
  }
}

TEST(Write, WriteFmtThroughTheSinkInterface) {
  const Str pieces[] = {"n=", "!"};
  const rt::Argument args[] = {rt::Argument::new_value(&Y, &display_str)};
  StringSink sink;
  // Goes through the sink's own member instead of the free function and must walk pieces and
  // arguments in the same way.
  ASSERT_TRUE(fmt::Write::from(sink)
                  .write_fmt(fmt::Arguments{pieces, args, {}})
                  .is_ok());
  EXPECT_EQ(sink.out, "n=y!");
}

} // namespace
