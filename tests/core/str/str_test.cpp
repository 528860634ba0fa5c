// Str construction: implicit from literals and arrays, explicit from a
// pointer, never from a null pointer.
#include "core/src/str/str.h"

#include <csignal>
#include <regex>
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

TEST(Str, NullPointerPanics) {
  velk_test::ChildResult r = velk_test::run_child("core_str_from_null");
  EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
  std::regex report(velk_test::panic_report("`Str` built from a null pointer"));
  EXPECT_TRUE(std::regex_search(r.stderr_text, report)) << r.stderr_text;
}

} // namespace
