// The debug forms of layouts and of the allocation errors, and of the
// growable vector and string.
#include <gtest/gtest.h>

#include "alloc/src/alloc/alloc_error.h"
#include "alloc/src/alloc/layout.h"
#include "alloc/src/fmt.h"
#include "alloc/src/string.h"
#include "alloc/src/vec/vec.h"
#include "tests/support/fmt_sink.h"

namespace {

using velk::alloc::alloc::AllocError;
using velk::alloc::alloc::Layout;
using velk::alloc::alloc::TryReserveError;
using velk_test::try_render;

// Compares rendered debug text with exact strings, so a change in a field name, a space or an
// escape fails here. The first test covers layouts and allocation errors, the second vectors and
// strings, with both the plain form and the indented `{:#?}` form.
TEST(AllocDebug, LayoutsAndErrors) {
  Layout l = Layout::from_size_align_unchecked(24, 8);
  EXPECT_EQ(try_render<"{:?}">(l), "Layout { size: 24, align: 8 (1 << 3) }");
  EXPECT_EQ(try_render<"{:?}">(Layout::from_size_align_unchecked(0, 1)),
            "Layout { size: 0, align: 1 (1 << 0) }");
  EXPECT_EQ(try_render<"{:?}">(AllocError{}), "AllocError");
  EXPECT_EQ(try_render<"{:?}">(TryReserveError::capacity_overflow()),
            "TryReserveError { kind: CapacityOverflow }");
  // The layout nests in its own debug form, where 4096 is also shown as 1 << 12.
  EXPECT_EQ(try_render<"{:?}">(TryReserveError::alloc_error(
                Layout::from_size_align_unchecked(4096, 4096))),
            "TryReserveError { kind: AllocError { layout: Layout { size: "
            "4096, align: 4096 (1 << 12) }, .. } }");
  // The indented form puts the field on its own line, with four spaces before it and a comma after
  // it.
  EXPECT_EQ(try_render<"{:#?}">(TryReserveError::capacity_overflow()),
            "TryReserveError {\n    kind: CapacityOverflow,\n}");
}

TEST(AllocDebug, VectorsAndStrings) {
  velk::Vec<int> v;
  EXPECT_EQ(try_render<"{:?}">(v), "[]");
  v.push(1);
  v.push(-2);
  EXPECT_EQ(try_render<"{:?}">(v), "[1, -2]");
  EXPECT_EQ(try_render<"{:#?}">(v), "[\n    1,\n    -2,\n]");
  velk::Vec<velk::alloc::string::String> words;
  words.push(velk::alloc::string::String::from("a\tb"));
  // Elements print in their own debug form, so the tab comes out as a backslash and a t; the
  // literal here doubles that backslash.
  EXPECT_EQ(try_render<"{:?}">(words), "[\"a\\tb\"]");
  EXPECT_EQ(try_render<"{:?}">(velk::alloc::string::String::from("\"")),
            "\"\\\"\"");
}

} // namespace
