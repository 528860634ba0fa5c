// Tests of the thread-local access error's display and debug forms.
#include "std/src/thread/local.h"

#include <string>

#include <gtest/gtest.h>

#include "alloc/src/fmt.h"

namespace {

using velk::std::thread::local::AccessError;

std::string text(const velk::String &s) {
  return std::string(s.as_str().as_ptr(), s.as_str().len());
}

TEST(AccessError, DisplayAndDebugForms) {
  AccessError e;
  EXPECT_EQ(text(velk::format<"{}">(e)), "already destroyed");
  // The width applies to the message as a whole: 17 characters, right-aligned in a field of 19,
  // leave two spaces in front.
  EXPECT_EQ(text(velk::format<"[{:>19}]">(e)), "[  already destroyed]");
  EXPECT_EQ(text(velk::format<"{:?}">(e)), "AccessError");
  // With no fields to lay out, the alternate form adds no line breaks.
  EXPECT_EQ(text(velk::format<"{:#?}">(e)), "AccessError");
}

} // namespace
