// The buffered reader: when reads are served from memory or go straight to
// the inner reader, the counters of its buffer, and its composite reads.
#include "std/src/io/buffered/bufreader.h"

#include "alloc/src/string.h"
#include "tests/std/io/render.h"
#include "tests/support/io_script.h"

#include <gtest/gtest.h>

namespace {

namespace io = velk::std::io;
using io::BufReader;
using io_script::bytes_of;
using io_script::Event;
using io_script::Reader;
using io_script::to_string;
using velk::Slice;
using velk::u8;
using velk::usize;

// Letters repeat with a period of 26, so a chunk that is lost, doubled or shifted shows up in a
// comparison unless the shift is a multiple of 26.
std::string pattern(usize n) {
  std::string s(n, '\0');
  for (usize i = 0; i < n; ++i)
    s[i] = static_cast<char>('a' + i % 26);
  return s;
}

// The request equals the capacity, which is the smallest size that bypasses. One inner read of
// 8192 bytes is recorded, and an initialised count of 0 shows that the buffer's own memory was not
// written at all.
TEST(BufReader, AReadAsLargeAsTheBufferBypassesAnEmptyBuffer) {
  const std::string data = pattern(20000);
  BufReader<Reader> r(8192, Reader(data));
  std::vector<u8> out(8192);
  auto n = r.read(Slice<u8>(out.data(), out.size()));
  ASSERT_TRUE(n.is_ok());
  EXPECT_EQ(n.value_ref(), 8192u);
  EXPECT_EQ(r.get_ref().offered, (std::vector<usize>{8192}));
  EXPECT_TRUE(r.buffer().is_empty());
  EXPECT_EQ(r.raw_buffer().initialized(), 0u);
}

TEST(BufReader, SmallReadsAreServedFromOneFill) {
  BufReader<Reader> r(16, Reader("abcdefghij"));
  std::string got;
  // The requests add up to 1 + 3 + 4 = 8 of the 10 input bytes, each below the capacity of 16, so
  // "ij" must still be buffered afterwards.
  for (usize want : {usize{1}, usize{3}, usize{4}}) {
    std::vector<u8> out(want);
    auto n = r.read(Slice<u8>(out.data(), out.size()));
    ASSERT_TRUE(n.is_ok());
    got += to_string(Slice<const u8>(out.data(), n.value_ref()));
  }
  EXPECT_EQ(got, "abcdefgh");
  // One read of the whole buffer; the smaller reads never reached it.
  EXPECT_EQ(r.get_ref().offered, (std::vector<usize>{16}));
  EXPECT_EQ(to_string(r.buffer()), "ij");
}

// The one-byte read fills the buffer with "abcd" and leaves "bcd". The next request is longer than
// the buffer, yet it may not bypass: going to the inner reader now would deliver "efgh" ahead of
// "bcd". It returns a short count of 3 instead.
TEST(BufReader, ALargeReadWithBufferedBytesTakesThemFirst) {
  BufReader<Reader> r(4, Reader("abcdefgh"));
  std::vector<u8> one(1);
  ASSERT_TRUE(r.read(Slice<u8>(one.data(), 1)).is_ok());
  std::vector<u8> out(8);
  auto n = r.read(Slice<u8>(out.data(), out.size()));
  ASSERT_TRUE(n.is_ok());
  EXPECT_EQ(to_string(Slice<const u8>(out.data(), n.value_ref())), "bcd");
}

TEST(BufReader, ConsumeStopsAtTheFilledMark) {
  BufReader<Reader> r(16, Reader("abcdef"));
  auto avail = r.fill_buf();
  ASSERT_TRUE(avail.is_ok());
  EXPECT_EQ(to_string(avail.value_ref()), "abcdef");
  r.consume(4);
  EXPECT_EQ(to_string(r.buffer()), "ef");
  // Asking for far more than the 2 bytes left is allowed. The position is clamped to the filled
  // mark, 6, and does not become 104.
  r.consume(100);
  EXPECT_EQ(r.raw_buffer().pos(), r.raw_buffer().filled());
  EXPECT_EQ(r.raw_buffer().filled(), 6u);
}

TEST(BufReader, FillBufKeepsTheInitialisedMarkAndEmptiesOnError) {
  // A reader that writes only what it delivers, as the kernel does.
  BufReader<Reader> r(16, Reader("abcdefgh",
                                 {{.max = 5}, {.max = 3}, {.os_error = EIO}},
                                 /*own_read_buf=*/true));
  ASSERT_TRUE(r.fill_buf().is_ok());
  EXPECT_EQ(r.raw_buffer().initialized(), 5u);
  // fill_buf reads again only once the buffer is used up, so each round has to consume what the
  // last one delivered.
  r.consume(5);
  ASSERT_TRUE(r.fill_buf().is_ok());
  EXPECT_EQ(r.raw_buffer().filled(), 3u);
  // The second fill delivers only 3 bytes, but the 5 written by the first are still initialised
  // memory. The mark is therefore a high-water mark, separate from the filled count.
  EXPECT_EQ(r.raw_buffer().initialized(), 5u); // never lowered
  r.consume(3);
  auto failed = r.fill_buf();
  ASSERT_TRUE(failed.is_err());
  EXPECT_EQ(failed.error_ref().raw_os_error(), io_test::os_code(EIO));
  // After a failed fill both marks are 0, so the buffer counts as empty and the three old bytes
  // cannot be served a second time.
  EXPECT_EQ(r.raw_buffer().filled(), 0u);
  EXPECT_EQ(r.raw_buffer().pos(), 0u);
}

// Of 8 filled bytes 5 are consumed, so 3 move to the front and the 5 places behind them become
// free for further reading. The visible content, "fgh", stays the same; only the marks change.
TEST(BufReader, BackshiftMovesTheUnconsumedBytesToTheFront) {
  BufReader<Reader> r(8, Reader("abcdefgh"));
  ASSERT_TRUE(r.fill_buf().is_ok());
  r.consume(5);
  r.backshift();
  EXPECT_EQ(r.raw_buffer().pos(), 0u);
  EXPECT_EQ(r.raw_buffer().filled(), 3u);
  EXPECT_EQ(to_string(r.buffer()), "fgh");
}

TEST(BufReader, ReadExactFromTheBufferOrThroughTheLoop) {
  BufReader<Reader> r(4, Reader("abcdefg", {{.max = 2}, {.os_error = EINTR}}));
  std::vector<u8> out(6);
  // "ab" is buffered, then the loop reads on: EINTR retried.
  ASSERT_TRUE(r.read_exact(Slice<u8>(out.data(), out.size())).is_ok());
  EXPECT_EQ(to_string(Slice<const u8>(out.data(), out.size())), "abcdef");
  // Six of the seven input bytes are gone, so a request for two finds just "g" and then the end of
  // the input. read_exact reports that as an error, not as a count of 1.
  std::vector<u8> more(2);
  auto short_read = r.read_exact(Slice<u8>(more.data(), more.size()));
  ASSERT_TRUE(short_read.is_err());
  EXPECT_EQ(short_read.error_ref().kind(), io::ErrorKind::UnexpectedEof);
  EXPECT_EQ(io_test::display(short_read.error_ref()),
            "failed to fill whole buffer");
}

TEST(BufReader, ReadToEndTakesTheBufferedBytesFirst) {
  const std::string data = pattern(10000);
  BufReader<Reader> r(8, Reader(data));
  std::vector<u8> head(3);
  // Three bytes are fewer than the capacity of 8, so this read fills the buffer and leaves 5 bytes
  // in it. read_to_end has to hand those over before it reads on, and its count includes them:
  // 10000 - 3 = 9997.
  ASSERT_TRUE(r.read_exact(Slice<u8>(head.data(), head.size())).is_ok());
  io::ByteVec rest;
  auto n = r.read_to_end(rest);
  ASSERT_TRUE(n.is_ok());
  EXPECT_EQ(n.value_ref(), data.size() - 3);
  EXPECT_EQ(to_string(rest.as_slice()), data.substr(3));
  EXPECT_TRUE(r.buffer().is_empty());
}

// The result is compared in failing cases too, which is how the rollback is checked. Both strings
// are raw bytes and need not be valid UTF-8.
struct ToStringCase {
  const char *what;
  std::string existing;
  std::string input;
  bool ok;
  std::string after;
};

// In the last row C3 and A9 would form one valid character if joined. The new bytes are validated
// on their own, however, and a lone A9 is a continuation byte without a start, so the read fails.
const ToStringCase TO_STRING_CASES[] = {
    {"valid into an empty string", "", "h\xC3\xA9llo", true, "h\xC3\xA9llo"},
    {"valid appended to text", "x", "yz", true, "xyz"},
    {"invalid into an empty string: rolled back", "", "ab\xFF", false, ""},
    {"invalid appended: the string is unchanged", "keep", "ab\xC3", false,
     "keep"},
    {"a character split across the old text and the new bytes is invalid",
     "\xC3", "\xA9", false, "\xC3"},
};

TEST(BufReader, ReadToStringKeepsOnlyAUtf8Whole) {
  for (const ToStringCase &c : TO_STRING_CASES) {
    SCOPED_TRACE(c.what);
    BufReader<Reader> r(4, Reader(c.input));
    velk::alloc::string::String s;
    // The old text goes in as plain bytes because the last case starts from an incomplete
    // character.
    s.as_mut_vec().extend_from_slice(bytes_of(c.existing));
    auto n = r.read_to_string(s);
    EXPECT_EQ(n.is_ok(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(io_test::display(n.error_ref()),
                "stream did not contain valid UTF-8");
    }
    EXPECT_EQ(to_string(s.as_mut_vec().as_slice()), c.after);
  }
}

// With a capacity of 4 the first fill is "ab\nc", so the second line starts in the buffer and ends
// in the next fill. Each call appends to the string without clearing it, and the count of 3
// includes the newline.
TEST(BufReader, ReadLineKeepsTheNewline) {
  BufReader<Reader> r(4, Reader("ab\ncdef\ng"));
  velk::alloc::string::String s;
  auto n = r.read_line(s);
  ASSERT_TRUE(n.is_ok());
  EXPECT_EQ(n.value_ref(), 3u);
  EXPECT_EQ(to_string(s.as_mut_vec().as_slice()), "ab\n");
  ASSERT_TRUE(r.read_line(s).is_ok());
  EXPECT_EQ(to_string(s.as_mut_vec().as_slice()), "ab\ncdef\n");
}

// read_line of the buffered reader itself: each line is appended whole,
// across refills of a small buffer, and validated once; a line that is not
// UTF-8 leaves the string as it was, its bytes consumed, so the next call
// reads the line after it. Lines up to 128 bytes take the short ASCII test
// before the validator, longer ones only the validator.
struct ReadLineCase {
  const char *what;
  usize capacity;
  std::string input;
  std::vector<Event> events;
  // Each call's outcome: the text appended after "<", or "!utf8" for the
  // UTF-8 error, or "!eio" for EIO (the string then holds what was kept).
  std::vector<std::string> calls;
};

const std::string LONG_ASCII(200, 'x');

const ReadLineCase READ_LINE_CASES[] = {
    {"lines across refills",
     4,
     "ab\ncdefgh\ni",
     {},
     {"ab\n", "cdefgh\n", "i", ""}},
    {"a line longer than the buffer",
     8,
     LONG_ASCII + "\nz",
     {},
     {LONG_ASCII + "\n", "z", ""}},
    {"characters beyond ASCII",
     4,
     "h\xC3\xA9\n\xE2\x82\xAC\n",
     {},
     {"h\xC3\xA9\n", "\xE2\x82\xAC\n", ""}},
    {"an invalid short line is skipped whole",
     4,
     "ok\nb\xFF\xFE"
     "d\nnext\n",
     {},
     {"ok\n", "!utf8", "next\n", ""}},
    {"a character cut by the end of the stream",
     4,
     "ab\xC3",
     {},
     {"!utf8", ""}},
    {"an invalid byte at the end of a long line",
     16,
     LONG_ASCII + "\xFF\nz\n",
     {},
     {"!utf8", "z\n", ""}},
    {"an invalid byte at the start of a long line",
     16,
     "\x80" + LONG_ASCII + "\nz\n",
     {},
     {"!utf8", "z\n", ""}},
    {"an interrupted refill is retried",
     4,
     "abcdef\n",
     {{.max = 3}, {.os_error = EINTR}},
     {"abcdef\n", ""}},
    {"an error mid-line keeps the valid bytes read so far",
     4,
     "abcdef\n",
     {{.max = 3}, {.os_error = EIO}},
     {"!eio abc", "def\n", ""}},
};

TEST(BufReader, ReadLineAppendsWholeLinesAndRollsBackInvalidOnes) {
  for (const ReadLineCase &c : READ_LINE_CASES) {
    SCOPED_TRACE(c.what);
    BufReader<Reader> r(c.capacity, Reader(c.input, c.events));
    for (const std::string &want : c.calls) {
      velk::alloc::string::String s;
      s.as_mut_vec().extend_from_slice(bytes_of("<"));
      auto n = r.read_line(s);
      const std::string got = to_string(s.as_mut_vec().as_slice());
      if (want == "!utf8") {
        ASSERT_TRUE(n.is_err());
        EXPECT_EQ(n.error_ref().kind(), io::ErrorKind::InvalidData);
        EXPECT_EQ(io_test::display(n.error_ref()),
                  "stream did not contain valid UTF-8");
        EXPECT_EQ(got, "<");
      } else if (want.rfind("!eio ", 0) == 0) {
        ASSERT_TRUE(n.is_err());
        EXPECT_EQ(n.error_ref().raw_os_error(), io_test::os_code(EIO));
        EXPECT_EQ(got, "<" + want.substr(5));
      } else {
        ASSERT_TRUE(n.is_ok());
        EXPECT_EQ(n.value_ref(), want.size());
        EXPECT_EQ(got, "<" + want);
      }
    }
  }
}

} // namespace
