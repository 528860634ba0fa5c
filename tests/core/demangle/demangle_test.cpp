// Classification and the size-limited Display shared by both schemes.
#include <string>

#include <gtest/gtest.h>

#include "core/src/demangle/demangle.h"
#include "tests/core/demangle/render.h"
#include "tests/support/fmt_sink.h"

namespace {

using demangle_test::render;

// A legacy name with one element of `n` bytes of 'a'.
std::string legacy_of_length(size_t n) {
  return "_ZN" + std::to_string(n) + std::string(n, 'a') + "E.cold";
}

TEST(Demangle, OutputAtTheSizeLimitIsWhole) {
  std::string name = legacy_of_length(velk::core::demangle::SIZE_LIMIT);
  EXPECT_EQ(render(name, false),
            std::string(velk::core::demangle::SIZE_LIMIT, 'a') + ".cold");
}

TEST(Demangle, OutputBeyondTheSizeLimitEndsWithTheMarker) {
  std::string name = legacy_of_length(velk::core::demangle::SIZE_LIMIT + 1);
  // The one write that does not fit is dropped; the marker and the
  // suffix follow.
  EXPECT_EQ(render(name, false), "{size limit reached}.cold");
  std::string two = "_ZN" + std::to_string(600000) + std::string(600000, 'a') +
                    std::to_string(600000) + std::string(600000, 'b') + "E";
  EXPECT_EQ(render(two, true),
            std::string(600000, 'a') + "::{size limit reached}");
}

// A sink that fails is reported as a formatting error, not as a panic and
// not as the size limit, at whichever write it fails.
TEST(Demangle, SinkFailureIsReturned) {
  velk::core::demangle::Demangle d =
      velk::core::demangle::demangle("_ZN3foo13_$LT$impl$GT$3barE.cold");
  velk_test::FailingSink all(1000);
  velk::core::fmt::Formatter whole(velk::core::fmt::Write::from(all));
  ASSERT_TRUE(
      velk::core::fmt::Display<velk::core::demangle::Demangle>::fmt(d, whole)
          .is_ok());
  ASSERT_EQ(all.out, "foo::<impl>::bar.cold");
  for (size_t ok = 0; ok < all.calls; ok++) {
    SCOPED_TRACE(ok);
    velk_test::FailingSink sink(ok);
    velk::core::fmt::Formatter f(velk::core::fmt::Write::from(sink));
    bool failed =
        velk::core::fmt::Display<velk::core::demangle::Demangle>::fmt(d, f)
            .is_err();
    EXPECT_TRUE(failed);
    // Nothing is written after the first failure.
    EXPECT_EQ(sink.calls, ok + 1);
  }
}

TEST(Demangle, DebugIsDisplay) {
  velk::core::demangle::Demangle d =
      velk::core::demangle::demangle("_ZN3foo3barE");
  EXPECT_EQ(velk_test::try_render<velk::core::fmt::Debug>(d), "foo::bar");
  velk::core::demangle::Demangle plain = velk::core::demangle::demangle("x");
  EXPECT_EQ(velk_test::try_render<velk::core::fmt::Debug>(plain), "x");
}

TEST(Demangle, StyleRendersWithoutTheSuffix) {
  velk::core::demangle::Demangle d =
      velk::core::demangle::demangle("_ZN3foo3barE.cold");
  ASSERT_TRUE(d.has_style);
  EXPECT_EQ(velk_test::try_render<velk::core::fmt::Display>(d.style),
            "foo::bar");
  EXPECT_EQ(std::string(d.suffix.as_ptr(), d.suffix.len()), ".cold");
}

} // namespace
