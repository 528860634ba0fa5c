// Cursor over byte views and byte vectors: reading, seeking (including past
// the end and the refused negative or overflowing positions), and writing
// with overwrite, growth and the zero-filled gap.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "std/src/io/cursor.h"
#include "tests/support/io_script.h"

namespace {

namespace io = velk::std::io;
using io_script::bytes_of;
using io_script::to_string;
using velk::i64;
using velk::Slice;
using velk::u64;
using velk::u8;

// Each case runs on a fresh cursor over the same ten bytes, so one seek cannot influence the next.
// A refused seek must also leave the position where it was, which is why the wanted position of
// the failing cases equals their starting one.
TEST(Cursor, SeeksFromEveryOriginAndRefusesBadPositions) {
  struct SeekCase {
    const char *name;
    u64 from;
    io::SeekFrom to;
    bool ok;
    u64 want;
  };
  // Offsets from the end count from length 10 and ignore the starting position: end(-4) gives 6
  // and end(5) gives 15, although both start at 2. The current(-5) and current(-6) pair marks the
  // boundary, since 5 - 5 = 0 is allowed and 5 - 6 is refused.
  const SeekCase cases[] = {
      {"start", 3, io::SeekFrom::start(7), true, 7},
      {"past the end", 0, io::SeekFrom::start(100), true, 100},
      {"end", 2, io::SeekFrom::end(-4), true, 6},
      {"end forward", 2, io::SeekFrom::end(5), true, 15},
      {"current back", 5, io::SeekFrom::current(-5), true, 0},
      {"before the start", 5, io::SeekFrom::current(-6), false, 5},
      {"most negative", 5, io::SeekFrom::current(INT64_MIN), false, 5},
      {"overflow", UINT64_MAX - 1, io::SeekFrom::current(2), false,
       UINT64_MAX - 1},
  };
  std::string text = "0123456789";
  for (const SeekCase &c : cases) {
    SCOPED_TRACE(c.name);
    io::Cursor<Slice<const u8>> cur(bytes_of(text));
    // Setting the position directly has no error result, even for UINT64_MAX - 1, so the overflow
    // case can start next to the limit.
    cur.set_position(c.from);
    auto r = cur.seek(c.to);
    EXPECT_EQ(r.is_ok(), c.ok);
    if (r.is_err()) {
      EXPECT_EQ(r.error_ref().kind(), io::ErrorKind::InvalidInput);
    }
    EXPECT_EQ(cur.position(), c.want);
  }
}

TEST(Cursor, ReadsLinesAndStopsAtTheEnd) {
  std::string text = "ab\ncd";
  io::Cursor<Slice<const u8>> cur(bytes_of(text));
  io::String line;
  ASSERT_TRUE(cur.read_line(line).is_ok());
  EXPECT_EQ(to_string(line.as_bytes()), "ab\n");
  u8 buf[4] = {};
  // The line took three of the five bytes, so only "cd" is left for a four-byte buffer. The call
  // fails, yet the two bytes it did get are already in the buffer.
  auto e = cur.read_exact(Slice<u8>(buf));
  ASSERT_TRUE(e.is_err());
  EXPECT_EQ(e.error_ref().kind(), io::ErrorKind::UnexpectedEof);
  EXPECT_EQ(to_string(Slice<const u8>(buf, 2)), "cd");
  // A position beyond the five bytes is not an error for reading: the read succeeds with 0 bytes,
  // and the stream length stays 5.
  cur.set_position(50);
  EXPECT_EQ(cur.read(Slice<u8>(buf)).value_ref(), 0u);
  EXPECT_EQ(cur.stream_len().value_ref(), 5u);
}

TEST(Cursor, WritesOverwriteGrowAndFillTheGap) {
  io::Cursor<io::ByteVec> v{io::ByteVec()};
  ASSERT_TRUE(v.write_all(bytes_of("hello")).is_ok());
  v.set_position(1);
  ASSERT_TRUE(v.write_all(bytes_of("EL")).is_ok());
  // Position 4 holds the last letter of "hELlo", so this write replaces one byte and appends six,
  // which makes the length 11.
  v.set_position(4);
  ASSERT_TRUE(v.write_all(bytes_of("O world")).is_ok());
  // Position 13 is two past the length of 11, so bytes 11 and 12 are filled with zeros before the
  // mark lands at 13. The explicit length 14 below keeps those zeros in the expected string.
  v.set_position(13);
  ASSERT_TRUE(v.write_all(bytes_of("!")).is_ok());
  EXPECT_EQ(to_string(v.get_ref().as_slice()),
            std::string("hELlO world\0\0!", 14));
  EXPECT_EQ(v.position(), 14u);

  u8 fixed[4] = {'-', '-', '-', '-'};
  // A slice cannot grow. From position 2 of 4 only two of the three bytes fit, and the next write
  // returns 0 as a success; write_all is what turns that lack of progress into a WriteZero error.
  io::Cursor<Slice<u8>> f{Slice<u8>(fixed)};
  f.set_position(2);
  EXPECT_EQ(f.write(bytes_of("xyz")).value_ref(), 2u);
  EXPECT_EQ(f.write(bytes_of("z")).value_ref(), 0u);
  auto full = f.write_all(bytes_of("z"));
  ASSERT_TRUE(full.is_err());
  EXPECT_EQ(full.error_ref().kind(), io::ErrorKind::WriteZero);
  EXPECT_EQ(to_string(Slice<const u8>(fixed, 4)), "--xy");
}

} // namespace
