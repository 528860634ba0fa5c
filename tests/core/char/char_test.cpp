// The character type's constructors: checked from any word, unchecked for
// callers that know (and then checked in the checked tier).
#include "core/src/char/char.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "tests/support/panic_report.h"

namespace {

struct ScalarCase {
  uint32_t value;
  bool scalar;
};

// The edges of the two ranges that are not characters.
constexpr ScalarCase SCALAR_CASES[] = {
    {0, true},         {0xD7FF, true},      {0xD800, false},
    {0xDBFF, false},   {0xDC00, false},     {0xDFFF, false},
    {0xE000, true},    {0xFFFF, true},      {0x10FFFF, true},
    {0x110000, false}, {0x7FFFFFFF, false}, {0xFFFFFFFF, false},
};

TEST(Char, FromU32AcceptsExactlyTheScalarValues) {
  for (const ScalarCase &c : SCALAR_CASES) {
    SCOPED_TRACE(testing::Message() << std::hex << c.value);
    velk::Option<velk::Char> ch = velk::core::char_::from_u32(c.value);
    ASSERT_EQ(ch.is_some(), c.scalar);
    if (c.scalar) {
      EXPECT_EQ(static_cast<uint32_t>(*ch), c.value);
    }
  }
  static_assert(velk::core::char_::from_u32(0x41).is_some());
  static_assert(velk::core::char_::from_u32_unchecked(0x41) == U'A');
}

constexpr velk_test::PanicCase UNCHECKED_INVALID[] = {
    {"D800", "unsafe precondition violated: `char_::from_u32_unchecked` of a "
             "value that is not a Unicode scalar value"},
    {"110000", "unsafe precondition violated: `char_::from_u32_unchecked` of "
               "a value that is not a Unicode scalar value"},
};

TEST(Char, FromU32UncheckedChecksInTheCheckedTier) {
  velk_test::expect_each_run_panics("core_char_from_u32_unchecked",
                                    UNCHECKED_INVALID);
}

} // namespace
