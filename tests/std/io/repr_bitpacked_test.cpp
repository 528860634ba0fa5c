// The packed error word: layout of each tag and the round trip through
// Repr and decode_repr.
#include "std/src/io/error.h"
#include "std/src/io/error/repr_bitpacked.h"

#include "tests/std/io/render.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace {

namespace rb = velk::std::io::error::repr_bitpacked;
using rb::ErrorData;
using velk::usize;
using velk::std::io::ErrorKind;

// The two low bits hold the tag. The tests below expect 0 for a constant record, 1 for a custom
// record, 2 for an OS number and 3 for a bare kind.
constexpr usize LOW_TAG_BITS = 0x3;
constexpr usize BITS_2_TO_31 = 0xFFFF'FFFCull;

TEST(ReprBitpacked, OsNumberRoundTripsThroughTheHighHalf) {
  // The list mixes small numbers with both int limits, negatives and values that fill just one
  // 16-bit half, so a truncated or wrongly sign-extended code would show up.
  const int codes[] = {1,  2,  122,   123,     4095, 0x7FFF0000, INT_MAX,
                       -1, -2, -4095, INT_MIN, 0,    0x10000,    65535};
  for (int code : codes) {
    SCOPED_TRACE(code);
    usize w = rb::Repr(ErrorData::os(code)).word();
    // Even code 0 gives a non-zero word, because tag 2 is set. The last test depends on this: an
    // all-zero word means success.
    EXPECT_NE(w, 0u);
    EXPECT_EQ(w & LOW_TAG_BITS, 2u);
    EXPECT_EQ(w & BITS_2_TO_31, 0u);
    // Compared as unsigned 32-bit values, so a negative code matches its bit pattern: -1 becomes
    // 0xFFFFFFFF in the high half and the whole word is 0xFFFFFFFF00000002.
    EXPECT_EQ(static_cast<uint32_t>(w >> 32), static_cast<uint32_t>(code));
    ErrorData d = rb::decode_repr(w);
    ASSERT_EQ(d.tag, ErrorData::Tag::Os);
    EXPECT_EQ(d.code, code);
  }
}

TEST(ReprBitpacked, KindRoundTripsInBits32To39) {
  for (int k = 0; k < velk::std::io::error::ERROR_KIND_COUNT; ++k) {
    SCOPED_TRACE(k);
    ErrorKind kind = static_cast<ErrorKind>(k);
    usize w = rb::Repr(ErrorData::simple(kind)).word();
    // Kind number 5, for example, must give 0x0000000500000003: the number starts at bit 32 and
    // tag 3 sits at the bottom.
    EXPECT_EQ(w, (static_cast<usize>(k) << 32) | 3u);
    ErrorData d = rb::decode_repr(w);
    ASSERT_EQ(d.tag, ErrorData::Tag::Simple);
    EXPECT_EQ(d.kind, kind);
  }
}

// Declared at namespace scope so it has static storage. The word keeps just the address, which
// must stay valid as long as the word is used.
constexpr velk::std::io::error::SimpleMessage RECORD = {"a constant",
                                                        ErrorKind::WriteZero};

TEST(ReprBitpacked, ConstantRecordIsItsOwnAddress) {
  usize w = rb::Repr(ErrorData::from_simple_message(RECORD)).word();
  EXPECT_EQ(w, reinterpret_cast<usize>(&RECORD));
  // Tag 0 needs no marking, but it works only if the record's address is a multiple of four.
  EXPECT_EQ(w & LOW_TAG_BITS, 0u);
  ErrorData d = rb::decode_repr(w);
  ASSERT_EQ(d.tag, ErrorData::Tag::SimpleMessage);
  EXPECT_EQ(d.simple_message, &RECORD);
  EXPECT_EQ(d.simple_message->message, velk::Str("a constant"));
}

TEST(ReprBitpacked, CustomRecordIsItsAddressPlusOne) {
  // Only the address is encoded; nothing here reads the record.
  alignas(8) static unsigned char storage[2][24];
  // Slots are 24 bytes apart, a multiple of the 8-byte alignment, so both addresses have clear low
  // bits and adding one yields tag 1 without a carry.
  for (auto &slot : storage) {
    auto *custom = reinterpret_cast<velk::std::io::error::Custom *>(slot);
    usize w = rb::Repr(ErrorData::from_custom(custom)).word();
    EXPECT_EQ(w, reinterpret_cast<usize>(slot) + 1);
    ErrorData d = rb::decode_repr(w);
    ASSERT_EQ(d.tag, ErrorData::Tag::Custom);
    EXPECT_EQ(d.custom, custom);
  }
}

TEST(ReprBitpacked, ResultOfNothingOrErrorIsOneWordZeroMeaningSuccess) {
  using velk::std::io::Result;
  static_assert(sizeof(Result<velk::Unit>) == sizeof(void *));
  static_assert(sizeof(velk::std::io::Error) == sizeof(void *));

  Result<velk::Unit> ok = velk::Ok();
  usize word;
  // Copying the bytes shows the stored representation itself, without reading the object through a
  // pointer of another type.
  std::memcpy(&word, &ok, sizeof(word));
  EXPECT_EQ(word, 0u);
  EXPECT_TRUE(ok.is_ok());

  Result<velk::Unit> err =
      velk::Err(velk::std::io::Error::from_raw_os_error(-7));
  std::memcpy(&word, &err, sizeof(word));
  // The error side has the same bits as the bare packed word, here 0xFFFFFFF900000002 for -7.
  EXPECT_EQ(word, rb::Repr(ErrorData::os(-7)).word());
  ASSERT_TRUE(err.is_err());
  EXPECT_EQ(err.error_ref().raw_os_error(), io_test::os_code(-7));
}

} // namespace
