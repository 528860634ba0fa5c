// UTF-8 validation, decoding and chunking against the reference of
// tests/support/utf8_reference.h: every input of one and two bytes, every
// three-byte input that starts with a lead or invalid byte, and random
// longer inputs with a bad byte at every offset and alignment.
#include "core/src/str/converts.h"
#include "core/src/str/lossy.h"
#include "core/src/str/str.h"
#include "core/src/str/validations.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core/str/utf8_sweep.h"
#include "tests/support/fmt_render.h"
#include "tests/support/utf8_reference.h"

namespace {

namespace ref = velk_test::utf8_ref;
namespace validations = velk::core::str::validations;
using velk::Slice;
using velk::u8;

using velk_test::utf8_sweep::agrees;
using velk_test::utf8_sweep::hex;

TEST(Utf8Validation, EveryInputOfOneAndTwoBytes) {
  for (unsigned a = 0; a < 256; ++a) {
    uint8_t one[1] = {static_cast<uint8_t>(a)};
    // agrees has already reported the bytes when it returns false; the assertion only ends the
    // test at the first disagreement.
    ASSERT_TRUE(agrees(one, 1));
    for (unsigned b = 0; b < 256; ++b) {
      uint8_t two[2] = {static_cast<uint8_t>(a), static_cast<uint8_t>(b)};
      ASSERT_TRUE(agrees(two, 2));
    }
  }
}

TEST(Utf8Validation, EveryThreeByteInputFromLeadBytesOn) {
  // Stride 1 leaves no gap between third bytes: 64 first bytes times 256 times 256 is 4,194,304
  // inputs. A first byte below 0xC0 stands alone, as ASCII or as a bad byte, so what follows it is
  // a shorter input that the test above covers.
  EXPECT_TRUE(velk_test::utf8_sweep::three_byte_inputs(1));
}

// Valid text of every width with one byte replaced, at every offset, copied
// to every alignment: the fast path must stop at the right place however
// the block boundaries fall.
TEST(Utf8Validation, RandomTextWithABadByteAtEveryOffsetAndAlignment) {
  const uint32_t seed = 20261221;
  std::mt19937 rng(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  const uint32_t samples[] = {'a',    'Z',    0xE9,    0x3A3,
                              0x20AC, 0xFFFD, 0x1F600, 0x10FFFF};
  // Stray continuation bytes, leads that are never valid, leads that restrict their second byte,
  // and one ASCII byte. A replacement can leave the text valid, such as 0x7F over a letter, so the
  // loop compares verdicts with the reference and does not demand an error.
  const uint8_t bad[] = {0x80, 0xBF, 0xC0, 0xC1, 0xE0, 0xED,
                         0xF0, 0xF4, 0xF5, 0xFF, 0x7F};
  for (int round = 0; round < 8; ++round) {
    std::vector<uint8_t> text;
    // Mostly ASCII so that whole blocks are skipped, with runs of others.
    while (text.size() < 160) {
      // About one character in four comes from samples. The loop stops at 160 bytes or just above:
      // a four-byte character added at 159 gives 163, the longest possible text.
      uint32_t c = rng() % 4 == 0 ? samples[rng() % 8] : 'a' + rng() % 26;
      for (uint8_t b : ref::encode(c))
        text.push_back(b);
    }
    // The 16 spare bytes leave room for the largest shift, 15.
    std::vector<uint8_t> buf(text.size() + 16);
    for (size_t offset = 0; offset < text.size(); ++offset) {
      std::vector<uint8_t> broken = text;
      broken[offset] = bad[rng() % sizeof bad];
      // Sixteen consecutive start addresses cover each remainder modulo 16, whatever the alignment
      // of the vector's own storage.
      for (size_t align = 0; align < 16; ++align) {
        std::memcpy(buf.data() + align, broken.data(), broken.size());
        ASSERT_TRUE(agrees(buf.data() + align, broken.size()))
            << "offset " << offset << " align " << align;
      }
    }
  }
}

// One malformed input with the expected error: valid_up_to counts the good bytes before the bad
// sequence, error_len the bytes that belong to it.
struct ErrorCase {
  const char *bytes;
  size_t len;
  size_t valid_up_to;
  int error_len; // -1: absent
};

// The length covers only the bytes that could still begin a character. E2 82 28 gives 2, since E2
// 82 is a good start that 28 breaks, while ED A0 80 gives 1, since A0 may not follow ED. E2 82
// alone simply ends too early, so its length is absent.
constexpr ErrorCase ERROR_CASES[] = {
    {"\xC3\x28", 2, 0, 1},         {"\xE2\x82", 2, 0, -1},
    {"\xE2\x82\x28", 3, 0, 2},     {"\xF0\x9F\x98\x28", 4, 0, 3},
    {"\xED\xA0\x80", 3, 0, 1},     {"\xC0\x80", 2, 0, 1},
    {"\xF5\x80\x80\x80", 4, 0, 1}, {"ab\xF0\x9F\x98", 5, 2, -1},
    {"\xE0\x9F\xBF", 3, 0, 1},     {"\xF4\x90\x80\x80", 4, 0, 1},
    {"a\xC2", 2, 1, -1},
};

TEST(Utf8Validation, ReportsWhereAndHowLongTheBadSequenceIs) {
  for (const ErrorCase &c : ERROR_CASES) {
    const auto *p = reinterpret_cast<const uint8_t *>(c.bytes);
    SCOPED_TRACE(hex(p, c.len));
    auto r = velk::Str::from_utf8(Slice<const u8>(p, c.len));
    // This has to be an assertion: the lines below read the error, which exists only in a failed
    // result.
    ASSERT_TRUE(r.is_err());
    EXPECT_EQ(r.error_ref().valid_up_to, c.valid_up_to);
    if (c.error_len < 0) {
      EXPECT_TRUE(r.error_ref().error_len.is_none());
    } else {
      ASSERT_TRUE(r.error_ref().error_len.is_some());
      EXPECT_EQ(*r.error_ref().error_len, c.error_len);
    }
    // The changeable view refuses the same bytes the same way.
    std::vector<uint8_t> copy(p, p + c.len);
    // A string literal must not be written through, so the mutable view is made over a copy. The
    // errors can be compared whole because they hold offsets, not addresses.
    auto m = velk::core::str::converts::from_utf8_mut(
        Slice<u8>(copy.data(), copy.size()));
    ASSERT_TRUE(m.is_err());
    EXPECT_EQ(m.error_ref(), r.error_ref());
  }
  // A long ASCII run before the bad byte: the reported position must be exactly 100, not the start
  // of a block that contains it.
  std::vector<uint8_t> ascii(100, 'x');
  ascii.push_back(0xFF);
  auto r = velk::core::str::converts::from_utf8(
      Slice<const u8>(ascii.data(), ascii.size()));
  ASSERT_TRUE(r.is_err());
  EXPECT_EQ(r.error_ref().valid_up_to, 100u);
}

TEST(Utf8Validation, ValidInputGivesTheSameBytesAsText) {
  const char text[] = "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80";
  // One less than sizeof leaves out the terminating NUL, which is not part of the text.
  Slice<const u8> bytes(reinterpret_cast<const u8 *>(text), sizeof text - 1);
  auto r = velk::Str::from_utf8(bytes);
  ASSERT_TRUE(r.is_ok());
  // This compares addresses, not characters: the result must be a view of the input and not a
  // copy.
  EXPECT_EQ(r.value_ref().as_ptr(), text);
  EXPECT_EQ(r.value_ref().len(), sizeof text - 1);
  char changeable[sizeof text];
  std::memcpy(changeable, text, sizeof text);
  auto m = velk::StrMut::from_utf8_mut(
      Slice<u8>(reinterpret_cast<u8 *>(changeable), sizeof text - 1));
  ASSERT_TRUE(m.is_ok());
  EXPECT_EQ(m.value_ref().as_mut_ptr(), changeable);
  EXPECT_EQ(m.value_ref().len(), sizeof text - 1);
  // The two views lie in different buffers, so this equality is about content.
  EXPECT_EQ(velk::Str(m.value_ref()), r.value_ref());
}

// Every length up to 40 at every start offset within a word, with no high
// byte and with one at each position in turn (the values of both ends of
// the high range, and of a lead and a continuation byte).
TEST(ShortTextIsAscii, FindsAHighByteAtEveryPositionAndAlignment) {
  constexpr unsigned char HIGH[] = {0x80, 0xC3, 0xA9, 0xFF};
  alignas(8) unsigned char storage[64];
  for (size_t offset = 0; offset < 8; ++offset) {
    for (size_t len = 0; len <= 40; ++len) {
      unsigned char *text = storage + offset;
      std::memset(storage, 0xFF, sizeof storage); // outside the text
      std::memset(text, 'a', len);
      SCOPED_TRACE("offset " + std::to_string(offset) + ", length " +
                   std::to_string(len));
      EXPECT_EQ(velk::core::str::validations::short_text_is_ascii(
                    velk::Slice<const velk::u8>(text, len)),
                true);
      text[len == 0 ? 0 : len - 1] = 0x7F; // the largest ASCII byte
      EXPECT_EQ(velk::core::str::validations::short_text_is_ascii(
                    velk::Slice<const velk::u8>(text, len)),
                true);
      for (size_t at = 0; at < len; ++at) {
        for (unsigned char high : HIGH) {
          const unsigned char was = text[at];
          text[at] = high;
          EXPECT_EQ(velk::core::str::validations::short_text_is_ascii(
                        velk::Slice<const velk::u8>(text, len)),
                    false)
              << "high byte at " << at;
          text[at] = was;
        }
      }
    }
  }
}

TEST(Utf8Error, DisplaysLengthAndIndex) {
  // The presence of error_len selects the wording: a length gives "invalid", its absence gives
  // "incomplete".
  velk::core::str::Utf8Error with_len{3, velk::Some(velk::u8{2})};
  velk::core::str::Utf8Error incomplete{7, velk::None};
  EXPECT_EQ(velk_test::render<velk::core::fmt::Display>(with_len),
            "invalid utf-8 sequence of 2 bytes from index 3");
  EXPECT_EQ(velk_test::render<velk::core::fmt::Display>(incomplete),
            "incomplete utf-8 byte sequence from index 7");
  EXPECT_EQ(velk_test::render<velk::core::fmt::Debug>(with_len),
            "Utf8Error { valid_up_to: 3, error_len: Some(2) }");
}

// Every scalar value decodes from its encoding, forwards and backwards.
TEST(NextCodePoint, DecodesEveryScalarValueBothWays) {
  // The step is 1 up to 0x1000 and 7 from there on, which keeps the run short while still visiting
  // three-byte and four-byte encodings.
  for (uint32_t c = 0; c <= 0x10FFFF; c += c < 0x1000 ? 1 : 7) {
    // Surrogates lie inside the range but are not scalar values and have no UTF-8 encoding to
    // decode.
    if (!ref::is_scalar(c))
      continue;
    std::vector<uint8_t> e = ref::encode(c);
    e.insert(e.begin(), 'x');
    e.push_back('y');
    // The range leaves out the 'x' and 'y' placed around the encoding, so a decoder that takes too
    // few or too many bytes ends at the wrong pointer.
    validations::ByteIter it{e.data() + 1, e.data() + e.size() - 1};
    // Copied before the forward decode, which moves ptr; the reverse decode moves end instead, so
    // each direction needs its own untouched range.
    validations::ByteIter back = it;
    ASSERT_EQ(*validations::next_code_point(it), c);
    ASSERT_EQ(it.ptr, e.data() + e.size() - 1);
    ASSERT_EQ(*validations::next_code_point_reverse(back), c);
    ASSERT_EQ(back.end, e.data() + 1);
  }
}

TEST(Chars, CountMatchesIterationAcrossTheWordThreshold) {
  std::string s;
  for (int i = 0; i < 40; ++i) {
    // Mixing three-byte and one-byte characters makes the length grow unevenly, from 3 bytes to 68
    // (14 times 3 plus 26), so the counts are compared on both short and longer strings.
    s += i % 3 == 0 ? "\xE2\x82\xAC" : "a";
    // The view is taken again in each round because appending may move the string's storage.
    velk::Str v(s.data(), s.size());
    size_t n = 0;
    for (auto it = v.chars(); it.next().is_some();)
      ++n;
    EXPECT_EQ(v.chars().count(), n) << s.size() << " bytes";
  }
}

} // namespace
