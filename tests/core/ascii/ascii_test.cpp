// The ASCII escape of a byte and of byte views, against a plain reference
// over every byte value.
#include "core/src/ascii.h"
#include "core/src/slice/ascii.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fmt_render.h"

namespace {

namespace fmt = velk::core::fmt;
using velk::u8;

std::string reference_escape(uint8_t b) {
  switch (b) {
  case '\t':
    return "\\t";
  case '\n':
    return "\\n";
  case '\r':
    return "\\r";
  case '"':
    return "\\\"";
  case '\'':
    return "\\'";
  case '\\':
    return "\\\\";
  default:
    break;
  }
  if (b >= 0x20 && b <= 0x7E)
    return std::string(1, static_cast<char>(b));
  char buf[5];
  std::snprintf(buf, sizeof buf, "\\x%02x", b);
  return buf;
}

TEST(AsciiEscape, EveryByte) {
  for (unsigned b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    std::string want = reference_escape(static_cast<uint8_t>(b));
    auto e = velk::core::ascii::escape_default(static_cast<u8>(b));
    EXPECT_EQ(e.len(), want.size());
    EXPECT_EQ(velk_test::render<fmt::Display>(e), want);
    std::string forward, backward;
    for (auto it = e; auto x = it.next();)
      forward += static_cast<char>(*x);
    for (auto it = e; auto x = it.next_back();)
      backward.insert(backward.begin(), static_cast<char>(*x));
    EXPECT_EQ(forward, want);
    EXPECT_EQ(backward, want);
  }
  // NUL is a hex escape here, unlike the character debug escape.
  EXPECT_EQ(
      velk_test::render<fmt::Display>(velk::core::ascii::escape_default(0)),
      "\\x00");
}

TEST(EscapeAscii, RendersAndIteratesFromBothEnds) {
  std::vector<u8> bytes;
  std::string want;
  for (unsigned b = 0; b < 256; ++b) {
    bytes.push_back(static_cast<u8>(b));
    want += reference_escape(static_cast<uint8_t>(b));
  }
  velk::Slice<const u8> view(bytes.data(), bytes.size());
  EXPECT_EQ(
      velk_test::render<fmt::Display>(velk::core::slice::escape_ascii(view)),
      want);
  EXPECT_EQ(
      velk_test::render<fmt::Debug>(velk::core::slice::escape_ascii(view)),
      "EscapeAscii { .. }");

  // Alternate ends so that both partial escapes are live at once.
  auto it = velk::core::slice::escape_ascii(view);
  std::string front, back;
  for (bool from_front = true;; from_front = !from_front) {
    auto x = from_front ? it.next() : it.next_back();
    if (x.is_none())
      break;
    if (from_front)
      front += static_cast<char>(*x);
    else
      back.insert(back.begin(), static_cast<char>(*x));
  }
  EXPECT_EQ(front + back, want);

  // Display of what is left after a partial escape at each end.
  auto partial = velk::core::slice::escape_ascii(view);
  (void)partial.next();      // '\'
  (void)partial.next_back(); // 'f'
  EXPECT_EQ(velk_test::render<fmt::Display>(partial),
            want.substr(1, want.size() - 2));
}

} // namespace
