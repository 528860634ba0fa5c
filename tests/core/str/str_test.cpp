// Str construction: implicit from literals and arrays, explicit from a
// pointer, never from a null pointer.
#include "core/src/str/str.h"

#include <csignal>
#include <regex>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/panic_report.h"

namespace {

// A literal converts implicitly; a pointer only explicitly; a null pointer
// constant not at all.
static_assert(std::is_convertible_v<const char (&)[4], velk::Str>);
static_assert(!std::is_convertible_v<const char *, velk::Str>);
static_assert(std::is_constructible_v<velk::Str, const char *>);
static_assert(!std::is_constructible_v<velk::Str, decltype(nullptr)>);

TEST(Str, LengthFromArraysAndPointers) {
  static constexpr char NO_NUL[3] = {'a', 'b', 'c'};
  static constexpr char PADDED[8] = "ab";
  const char *pointer = "pointed\0hidden";
  struct Case {
    const char *name;
    velk::Str s;
    velk::usize len;
  };
  const Case cases[] = {
      {"literal", "hello", 5},
      {"empty literal", "", 0},
      {"literal with an inner NUL stops there", "a\0b", 1},
      {"array without NUL is whole", NO_NUL, 3},
      {"array with room after the text", PADDED, 2},
      {"pointer", velk::Str(pointer), 7},
      {"default", velk::Str(), 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.s.len(), c.len);
  }
  EXPECT_EQ(velk::Str(NO_NUL).as_ptr(), NO_NUL);
  constexpr velk::Str at_compile_time = "compile";
  static_assert(at_compile_time.len() == 7);
}

TEST(StrMut, ChangesAsciiCaseInPlaceAndLeavesOtherCharacters) {
  // Every ASCII byte, then characters whose encodings hold bytes that
  // would be letters with their top bit cleared (0xC3 0xA9 is 'é', 0xC3
  // 0x89 'É'; 0xE2 0x80 0x8B a zero-width space).
  std::string text;
  for (int b = 0; b < 0x80; ++b)
    text += static_cast<char>(b);
  text += "\xC3\xA9\xC3\x89\xE2\x80\x8B";
  std::string upper = text, lower = text;
  for (char &c : upper)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  for (char &c : lower)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  std::string buf = text;
  auto view = velk::StrMut::from_utf8_mut(velk::core::slice::Slice<velk::u8>(
      reinterpret_cast<velk::u8 *>(buf.data()), buf.size()));
  ASSERT_TRUE(view.is_ok());
  const velk::StrMut s = view.value_ref();
  s.make_ascii_uppercase();
  EXPECT_EQ(buf, upper);
  s.make_ascii_lowercase();
  EXPECT_EQ(buf, lower);
  // The shared view sees the same bytes.
  velk::Str shared = s;
  EXPECT_EQ(shared.as_ptr(), buf.data());
  EXPECT_EQ(shared.len(), buf.size());
}

TEST(Str, NullPointerPanics) {
  velk_test::ChildResult r = velk_test::run_child("core_str_from_null");
  EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
  std::regex report(velk_test::panic_report("`Str` built from a null pointer"));
  EXPECT_TRUE(std::regex_search(r.stderr_text, report)) << r.stderr_text;
}

} // namespace
