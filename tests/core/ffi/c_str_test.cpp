// Tests of the C-string view: the NUL search, the length count behind a
// pointer, the checked constructors and their errors, and the debug form.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/src/ffi/c_str.h"
#include "core/src/str/converts.h"
#include "tests/support/byte_text.h"
#include "tests/support/fmt_render.h"

namespace {

using velk::CStr;
using velk::Slice;
using velk::u8;
using velk::usize;
using velk::core::ffi::c_str::FromBytesUntilNulError;
using velk::core::ffi::c_str::FromBytesWithNulError;
using Kind = FromBytesWithNulError::Kind;
using velk::core::fmt::Debug;
using velk::core::fmt::Display;
using velk_test::render;

using velk_test::bytes_of;
using velk_test::text_of;

// Every length across the switch to the word loop, the NUL (if any) at
// every place, at every start alignment, with non-zero bytes around it.
TEST(FindNul, MatchesAByteLoopAtEveryLengthPlaceAndAlignment) {
  alignas(16) u8 buffer[96];
  for (usize align = 0; align < 16; ++align) {
    for (usize len = 0; len <= 64; ++len) {
      for (usize nul = 0; nul <= len; ++nul) { // nul == len: no NUL
        std::memset(buffer, 0x01, sizeof buffer);
        u8 *p = buffer + align;
        if (nul < len)
          p[nul] = 0;
        if (nul + 1 < len)
          p[len - 1] = 0; // a second NUL must not be the one found
        SCOPED_TRACE(testing::Message()
                     << "align " << align << " len " << len << " nul " << nul);
        velk::Option<usize> got =
            velk::core::ffi::c_str::detail::find_nul(Slice<const u8>(p, len));
        if (nul < len) {
          ASSERT_TRUE(got.is_some());
          EXPECT_EQ(*got, nul);
        } else {
          EXPECT_TRUE(got.is_none());
        }
      }
    }
  }
}

// The count behind a pointer starts at every alignment, ends at every
// place within a word, and must not stop at bytes that only look like a
// zero byte to a careless word test (0x80 and 0x01 neighbours).
TEST(CStrFromPtr, CountsUpToTheNulAtEveryAlignment) {
  alignas(16) char buffer[96];
  for (usize align = 0; align < 16; ++align) {
    for (usize len = 0; len < 48; ++len) {
      for (usize i = 0; i < sizeof buffer; ++i)
        buffer[i] = static_cast<char>(i % 2 == 0 ? 0x80 : 0x01);
      char *p = buffer + align;
      p[len] = '\0';
      CStr s = CStr::from_ptr(p);
      ASSERT_EQ(s.count_bytes(), len) << "align " << align;
      EXPECT_EQ(s.as_ptr(), p);
      EXPECT_EQ(s.to_bytes_with_nul().len(), len + 1);
      EXPECT_EQ(s.is_empty(), len == 0);
    }
  }
}

struct WithNulCase {
  std::string bytes;
  int interior_at; // -1: accepted; -2: not terminated
};

const WithNulCase WITH_NUL_CASES[] = {
    {std::string("abc\0", 4), -1},
    {std::string("\0", 1), -1},
    {std::string(), -2},
    {std::string("abc"), -2},
    {std::string("ab\0c\0", 5), 2},
    {std::string("\0\0", 2), 0},
    {std::string("ab\0", 3) + std::string(16, 'x'), 2}, // word loop, no end NUL
    {std::string(17, 'a') + std::string("\0", 1) + "bc" + std::string("\0", 1),
     17},
    {std::string(40, 'a') + std::string("\0", 1), -1},
};

TEST(CStrFromBytesWithNul, AcceptsOnlyOneNulAtTheEnd) {
  for (const WithNulCase &c : WITH_NUL_CASES) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    auto r = CStr::from_bytes_with_nul(bytes_of(c.bytes));
    if (c.interior_at == -1) {
      ASSERT_TRUE(r.is_ok());
      EXPECT_EQ(r.value_ref().as_ptr(), c.bytes.data());
      EXPECT_EQ(r.value_ref().count_bytes(), c.bytes.size() - 1);
      continue;
    }
    ASSERT_TRUE(r.is_err());
    FromBytesWithNulError e = r.error_ref();
    if (c.interior_at == -2) {
      EXPECT_EQ(e.kind(), Kind::NotNulTerminated);
      EXPECT_TRUE(e.position().is_none());
    } else {
      EXPECT_EQ(e.kind(), Kind::InteriorNul);
      ASSERT_TRUE(e.position().is_some());
      EXPECT_EQ(*e.position(), static_cast<usize>(c.interior_at));
    }
  }
}

struct UntilNulCase {
  std::string bytes;
  const char *view; // nullptr: no NUL
};

const UntilNulCase UNTIL_NUL_CASES[] = {
    {std::string("ab\0cd", 5), "ab"}, // what follows the NUL is ignored
    {std::string("a\0\0", 3), "a"},
    {std::string("\0", 1), ""},
    {std::string(20, 'z') + std::string("\0", 1) + "tail",
     "zzzzzzzzzzzzzzzzzzzz"},
    {std::string("abc"), nullptr},
    {std::string(), nullptr},
    {std::string(33, 'q'), nullptr},
};

TEST(CStrFromBytesUntilNul, EndsTheViewAtTheFirstNul) {
  for (const UntilNulCase &c : UNTIL_NUL_CASES) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    auto r = CStr::from_bytes_until_nul(bytes_of(c.bytes));
    if (c.view == nullptr) {
      EXPECT_TRUE(r.is_err());
      continue;
    }
    ASSERT_TRUE(r.is_ok());
    EXPECT_EQ(text_of(r.value_ref().to_bytes()), c.view);
    EXPECT_EQ(r.value_ref().to_bytes_with_nul().len(), std::strlen(c.view) + 1);
    EXPECT_EQ(r.value_ref().as_ptr(), c.bytes.data());
  }
}

TEST(CStr, ToStrValidatesTheBytesBeforeTheNul) {
  std::string good("h\xC3\xA9llo\0", 7);
  auto ok = CStr::from_bytes_with_nul(bytes_of(good)).value_ref().to_str();
  ASSERT_TRUE(ok.is_ok());
  EXPECT_EQ(ok.value_ref(), velk::Str("h\xC3\xA9llo"));

  std::string bad("ab\xE2\x82\0", 5); // a sequence cut short by the NUL
  auto err = CStr::from_bytes_with_nul(bytes_of(bad)).value_ref().to_str();
  ASSERT_TRUE(err.is_err());
  EXPECT_EQ(err.error_ref().valid_up_to, 2u);
  EXPECT_TRUE(err.error_ref().error_len.is_none());
}

TEST(CStr, ComparesContentsNotAddresses) {
  std::string a("abc\0", 4), b("abc\0", 4), c("abd\0", 4), d("ab\0", 3);
  auto view = [](const std::string &s) {
    return CStr::from_bytes_with_nul(bytes_of(s)).value_ref();
  };
  EXPECT_TRUE(view(a) == view(b));
  EXPECT_FALSE(view(a) == view(c));
  EXPECT_FALSE(view(a) == view(d));
}

constexpr CStr LITERAL = CStr::from_literal("dev/null");
static_assert(LITERAL.count_bytes() == 8);
static_assert(!LITERAL.is_empty());
static_assert(CStr::from_literal("").is_empty());

TEST(CStr, FromLiteralKeepsTheLiteralsAddress) {
  EXPECT_EQ(std::strcmp(LITERAL.as_ptr(), "dev/null"), 0);
  EXPECT_EQ(LITERAL.to_bytes_with_nul().len(), 9u);
}

struct DebugCase {
  std::string bytes; // before the NUL
  const char *debug;
};

const DebugCase DEBUG_CASES[] = {
    {"", R"("")"},
    {"abc", R"("abc")"},
    {"a\xFF\"", R"("a\xff\"")"},
    {"tab\there\n", R"("tab\there\n")"},
    {"it's", R"("it\'s")"},
    {"\x7F\x01", R"("\x7f\x01")"},
    {"\xC3\xA9", "\"\xC3\xA9\""},            // printable, kept
    {"e\xCC\x81", R"("e\u{301}")"},          // a grapheme extender, escaped
    {"\xE2\x82", R"("\xe2\x82")"},           // a sequence cut short
    {"\xF0\x9F\x98(", R"("\xf0\x9f\x98(")"}, // a bad fourth byte
};

TEST(CStr, DebugIsAQuotedEscapedByteString) {
  for (const DebugCase &c : DEBUG_CASES) {
    SCOPED_TRACE(c.debug);
    std::string with_nul = c.bytes + std::string("\0", 1);
    CStr s = CStr::from_bytes_with_nul(bytes_of(with_nul)).value_ref();
    EXPECT_EQ(render<Debug>(s), c.debug);
  }
}

TEST(CStrErrors, DisplayAndDebugTexts) {
  FromBytesWithNulError interior = FromBytesWithNulError::interior_nul(7);
  FromBytesWithNulError open = FromBytesWithNulError::not_nul_terminated();
  EXPECT_EQ(render<Display>(interior),
            "data provided contains an interior nul byte at byte position 7");
  EXPECT_EQ(render<Display>(open), "data provided is not nul terminated");
  EXPECT_EQ(render<Debug>(interior), "InteriorNul { position: 7 }");
  EXPECT_EQ(render<Debug>(open), "NotNulTerminated");
  EXPECT_EQ(render<"{:#?}">(interior), "InteriorNul {\n    position: 7,\n}");
  EXPECT_EQ(render<Display>(FromBytesUntilNulError{}),
            "data provided does not contain a nul");
  EXPECT_EQ(render<Debug>(FromBytesUntilNulError{}),
            "FromBytesUntilNulError(())");
}

} // namespace
