// The shared algorithms of the stream protocols, driven by scripted readers
// and writers: the read-size rules of reading to the end, exact reads,
// reading to a delimiter with the UTF-8 roll-back, whole and vectored
// writes, and formatted writes.
#include <cerrno>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "core/src/fmt/format_args.h"
#include "std/src/io/buffered/bufreader.h"
#include "std/src/io/copy.h"
#include "std/src/io/error/const_errors.h"
#include "std/src/io/impls.h"
#include "std/src/io/protocols.h"
#include "std/src/io/util.h"
#include "tests/std/io/render.h"
#include "tests/support/catch_panic.h"
#include "tests/support/io_script.h"

namespace {

namespace io = velk::std::io;
using io_script::bytes_of;
using io_script::Event;
using io_script::to_string;
using velk::None;
using velk::Slice;
using velk::Some;
using velk::u8;
using velk::usize;

// The stride of 7 walks through all 26 letters before repeating, and the i / 251 term shifts the
// sequence by one letter after each 251 bytes. Byte 251 is therefore 'q' where the plain stride
// would give 'p', so a block lost or repeated in a long stream shows up even when its length is a
// multiple of 26.
std::string pattern(usize n) {
  std::string s(n, '\0');
  for (usize i = 0; i < n; ++i)
    s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

std::string vec_text(const io::ByteVec &v) { return to_string(v.as_slice()); }

// ---------------------------------------------------------------------------
// read_to_end

TEST(ReadToEnd, EmptyStreamLeavesAnEmptyVectorUnallocated) {
  io_script::Reader r("");
  io::ByteVec v;
  auto n = r.read_to_end(v);
  ASSERT_TRUE(n.is_ok());
  EXPECT_EQ(n.value_ref(), 0u);
  EXPECT_EQ(v.capacity(), 0u);
  // The single read offers 32 bytes although the vector has no capacity before or after it, so
  // this probe has to use memory outside the vector. Growing the vector first would cost an
  // allocation for a stream that turns out to be empty.
  EXPECT_EQ(r.offered, (std::vector<usize>{32}));
}

// The end of a stream is seen only by a further read that returns 0, and by then an exactly sized
// vector has no room to offer. That last read must not make the vector grow. Sizes 31 and 32 sit
// at the edge of the 32-byte probe.
TEST(ReadToEnd, ExactlySizedVectorIsNotReallocated) {
  for (usize size :
       {usize{1}, usize{31}, usize{32}, usize{5000}, usize{20000}}) {
    SCOPED_TRACE(size);
    std::string data = pattern(size);
    io_script::Reader r(data);
    io::ByteVec v = io::ByteVec::with_capacity(size);
    // Equal capacity alone would not reveal a move to another block of the same size, so the
    // address is compared as well.
    const u8 *block = v.as_ptr();
    ASSERT_TRUE(r.read_to_end(v).is_ok());
    EXPECT_EQ(vec_text(v), data);
    EXPECT_EQ(v.capacity(), size);
    EXPECT_EQ(v.as_ptr(), block);
  }
}

// The returned count is 70000, not 70005: the five bytes of "head:" were there before the call.
// The script makes the first reads return 3, 1000 and 1 bytes, so the pieces have to be joined at
// odd offsets.
TEST(ReadToEnd, AppendsToWhatIsThereAndCountsOnlyTheNewBytes) {
  std::string data = pattern(70000);
  io_script::Reader r(data, {{.max = 3}, {.max = 1000}, {.max = 1}});
  io::ByteVec v;
  v.extend_from_slice(bytes_of("head:"));
  auto n = r.read_to_end(v);
  ASSERT_TRUE(n.is_ok());
  EXPECT_EQ(n.value_ref(), data.size());
  EXPECT_EQ(vec_text(v), "head:" + data);
}

// The largest read each case offers, and the offered sizes of a stream that
// always fills what it is given, for a vector with room to spare.
struct HintCase {
  const char *name;
  // None means the length is unknown, which is a different case from Some(0): the latter keeps a
  // fixed limit, the former lets it grow.
  velk::Option<usize> hint;
  // Compared as a prefix of the offers, so a case lists just enough of them to show whether the
  // limit stays or doubles.
  std::vector<usize> first_offers;
};

TEST(ReadToEnd, ReadSizeFollowsTheHintOrDoublesWithoutOne) {
  // The hinted sizes agree with hint + 1024 rounded up to a multiple of 8192: 7168 + 1024 is
  // exactly 8192, while 7169 + 1024 is 8193 and goes up to 16384. For the huge hint that sum
  // overflows usize, and the limit falls back to 8192. Without a hint the limit doubles after a
  // read that fills it.
  const HintCase cases[] = {
      {"hint 100", Some(usize{100}), {8192, 8192, 8192, 8192}},
      {"hint 0", Some(usize{0}), {8192, 8192, 8192, 8192}},
      {"hint 8000", Some(usize{8000}), {16384, 16384, 16384, 16384}},
      {"hint 7168", Some(usize{7168}), {8192, 8192, 8192}},
      {"hint 7169", Some(usize{7169}), {16384, 16384, 16384}},
      {"huge hint", Some(static_cast<usize>(-1) - 10), {8192, 8192, 8192}},
      {"no hint", None, {8192, 16384, 32768, 65536, 131072}},
  };
  for (const HintCase &c : cases) {
    SCOPED_TRACE(c.name);
    // The five offers of the case without a hint add up to 253952 bytes, so 400000 bytes of data
    // are enough to fill each of them and keep the doubling going.
    std::string data = pattern(400000);
    io_script::Reader r(data);
    // One MiB of room exceeds the data by far, so the offers show the read limit and not the space
    // left in the vector.
    io::ByteVec v = io::ByteVec::with_capacity(usize{1} << 20);
    // The free function is called directly because the read_to_end member takes no hint.
    auto n = io::default_read_to_end(io::DynRead::from(r), v, c.hint);
    ASSERT_TRUE(n.is_ok());
    EXPECT_EQ(vec_text(v), data);
    ASSERT_GE(r.offered.size(), c.first_offers.size());
    EXPECT_EQ(std::vector<usize>(r.offered.begin(),
                                 r.offered.begin() + c.first_offers.size()),
              c.first_offers);
    // A hint fixes the limit for the whole read, so the offers after the listed ones are checked
    // too; filling them must not raise it.
    if (c.hint.is_some()) {
      usize limit = c.first_offers[0];
      for (usize o : r.offered)
        EXPECT_LE(o, limit);
    }
  }
}

TEST(ReadToEnd, ShortReadsIntoUninitialisedMemoryLiftTheLimit) {
  // Two readers that both return 100 bytes a call: one writes only what it
  // delivers (the limit goes after two short reads), the other initialises
  // the whole region first (the limit stays).
  for (bool own_read_buf : {true, false}) {
    SCOPED_TRACE(own_read_buf ? "uninitialising reader"
                              : "initialising reader");
    std::string data = pattern(1000);
    // Ten events of 100 bytes deliver exactly the 1000 bytes of data, so each read that carries
    // data falls short of what was offered.
    std::vector<Event> ev(10, Event{.max = 100});
    io_script::Reader r(data, ev, own_read_buf);
    const usize cap = usize{1} << 20;
    io::ByteVec v = io::ByteVec::with_capacity(cap);
    ASSERT_TRUE(r.read_to_end(v).is_ok());
    EXPECT_EQ(vec_text(v), data);
    ASSERT_GE(r.offered.size(), 4u);
    EXPECT_EQ(r.offered[0], 8192u);
    EXPECT_EQ(r.offered[1], 8192u);
    // Two short reads have put 200 bytes in the vector, and the third offer is all the remaining
    // room, 1048576 - 200 bytes. That is cheap for a reader that touches just what it delivers.
    // One that initialises the whole region would clear about a megabyte to return 100 bytes, so
    // for it the limit stays at 8192.
    if (own_read_buf)
      EXPECT_EQ(r.offered[2], cap - 200);
    else
      EXPECT_EQ(r.offered[2], 8192u);
  }
}

TEST(ReadToEnd, RetriesInterruptedAndKeepsDataThatCameWithAnError) {
  {
    std::string data = pattern(20000);
    // The interruptions fall before any data, and twice in a row after the first 10 bytes. Neither
    // position may end the read, and none of them may count as the end of the stream.
    io_script::Reader r(data, {{.os_error = EINTR},
                               {.max = 10},
                               {.os_error = EINTR},
                               {.os_error = EINTR}});
    io::ByteVec v;
    auto n = r.read_to_end(v);
    ASSERT_TRUE(n.is_ok());
    EXPECT_EQ(vec_text(v), data);
  }
  {
    std::string data = pattern(5000);
    // The second call hands over 7 bytes and fails in the same call. Those bytes must be added to
    // the vector's length before the error is returned, which gives 40 + 7 = 47 bytes.
    io_script::Reader r(
        data,
        {{.max = 40}, {.max = 7, .os_error = EIO, .data_then_error = true}},
        /*own=*/true);
    io::ByteVec v = io::ByteVec::with_capacity(100);
    auto n = r.read_to_end(v);
    ASSERT_TRUE(n.is_err());
    EXPECT_EQ(n.error_ref().raw_os_error(), io_test::os_code(EIO));
    EXPECT_EQ(vec_text(v), data.substr(0, 47));
  }
}

// ---------------------------------------------------------------------------
// read_to_string and read_line: the roll-back on invalid UTF-8

struct Utf8Case {
  const char *name;
  std::string input;
  std::vector<Event> events;
  // The "old|" prefix tells a roll-back to the former length apart from clearing the whole string.
  std::string want_text; // the string afterwards, starting from "old|"
  int want_os_error;     // 0: success; -1: the UTF-8 error
};

// Validity is judged on the appended bytes as a whole, not per read: in "split character" the
// first read ends after \xC3, and its second half arrives with the next one. If the bytes are
// invalid, the string returns to its former length. A read error takes precedence over the UTF-8
// error, as "invalid then error" reports EIO, but the invalid text is still removed.
TEST(ReadToString, KeepsOnlyValidAppendedText) {
  const Utf8Case cases[] = {
      {"valid", "h\xC3\xA9llo", {}, "old|h\xC3\xA9llo", 0},
      {"invalid", "ok \xFF no", {}, "old|", -1},
      {"split character",
       "\xC3\xA9\xC3\xA9",
       {{.max = 1}, {.max = 2}},
       "old|\xC3\xA9\xC3\xA9",
       0},
      {"truncated character", "ab\xC3", {}, "old|", -1},
      {"valid then error",
       "abc",
       {{.max = 3}, {.os_error = EIO}},
       "old|abc",
       EIO},
      {"invalid then error",
       "ab\xFF",
       {{.max = 3}, {.os_error = EIO}},
       "old|",
       EIO},
  };
  for (const Utf8Case &c : cases) {
    SCOPED_TRACE(c.name);
    io_script::Reader r(c.input, c.events);
    io::String s = io::String::from("old|");
    auto n = r.read_to_string(s);
    // Checked before the result is looked at, because the string has to hold the expected text on
    // success and on failure alike.
    EXPECT_EQ(to_string(s.as_bytes()), c.want_text);
    if (c.want_os_error == 0) {
      ASSERT_TRUE(n.is_ok());
      // The count is in bytes, not characters: "h\xC3\xA9llo" gives 6 although it shows five
      // letters.
      EXPECT_EQ(n.value_ref(), c.input.size());
    } else if (c.want_os_error < 0) {
      ASSERT_TRUE(n.is_err());
      EXPECT_EQ(n.error_ref().kind(), io::ErrorKind::InvalidData);
      EXPECT_EQ(io_test::display(n.error_ref()),
                "stream did not contain valid UTF-8");
    } else {
      ASSERT_TRUE(n.is_err());
      EXPECT_EQ(n.error_ref().raw_os_error(),
                io_test::os_code(c.want_os_error));
    }
  }
}

TEST(ReadLine, KeepsTheNewlineAndRollsBackInvalidLines) {
  struct LineCase {
    const char *name;
    std::vector<io_script::ChunkReader::Chunk> chunks;
    // A closing "" stands for the call at the end of the stream, which succeeds with a count of 0
    // and leaves the string as it was.
    std::vector<std::string> lines; // successive read_line results
    bool ends_invalid;              // the read after them fails with UTF-8
  };
  // In "invalid line" both lines arrive in one chunk. The good line must still be returned, since
  // validation covers the bytes up to its newline and not the rest of the buffered chunk.
  const LineCase cases[] = {
      {"one chunk", {{"ab\ncd\n"}}, {"ab\n", "cd\n", ""}, false},
      {"line across chunks",
       {{"a"}, {"b"}, {"c\nd"}},
       {"abc\n", "d", ""},
       false},
      {"no final newline", {{"tail"}}, {"tail", ""}, false},
      {"interrupted fill", {{"x"}, {"", EINTR}, {"y\n"}}, {"xy\n", ""}, false},
      {"invalid line", {{"ok\n\xFF\xFE\n"}}, {"ok\n"}, true},
  };
  for (const LineCase &c : cases) {
    SCOPED_TRACE(c.name);
    io_script::ChunkReader r(c.chunks);
    for (const std::string &want : c.lines) {
      // Starting from "<" shows that the line is appended, and that the count leaves out what the
      // string already held.
      io::String s = io::String::from("<");
      auto n = r.read_line(s);
      ASSERT_TRUE(n.is_ok());
      EXPECT_EQ(n.value_ref(), want.size());
      EXPECT_EQ(to_string(s.as_bytes()), "<" + want);
    }
    if (c.ends_invalid) {
      io::String s = io::String::from("<");
      auto n = r.read_line(s);
      ASSERT_TRUE(n.is_err());
      EXPECT_EQ(io_test::display(n.error_ref()),
                "stream did not contain valid UTF-8");
      // The invalid line is taken back out of the string, but the text that preceded the call
      // survives.
      EXPECT_EQ(to_string(s.as_bytes()), "<");
    }
  }
}

TEST(ReadUntil, WithoutTheDelimiterReadsToTheEndAndKeepsBytesBeforeAnError) {
  {
    // The end of the stream ends the search without an error, so a caller has to look at the last
    // byte to know whether the delimiter was found. The count is 3 + 3 + 2 = 8.
    io_script::ChunkReader r({{"abc"}, {"def"}, {"gh"}});
    io::ByteVec v;
    auto n = r.read_until(u8{';'}, v);
    ASSERT_TRUE(n.is_ok());
    EXPECT_EQ(n.value_ref(), 8u);
    EXPECT_EQ(vec_text(v), "abcdefgh");
  }
  {
    // The error comes after "ab" was already consumed from the reader. If the vector dropped those
    // two bytes on failure they would be lost, because the next call goes on from ";z".
    io_script::ChunkReader r({{"ab"}, {"", EIO}, {";z"}});
    io::ByteVec v;
    auto n = r.read_until(u8{';'}, v);
    ASSERT_TRUE(n.is_err());
    EXPECT_EQ(n.error_ref().raw_os_error(), io_test::os_code(EIO));
    EXPECT_EQ(vec_text(v), "ab");
    auto rest = r.read_until(u8{';'}, v);
    ASSERT_TRUE(rest.is_ok());
    EXPECT_EQ(vec_text(v), "ab;");
    // The previous call stopped right after ';', so one byte, 'z', is left. skip_until counts it
    // although it meets the end and not the delimiter.
    auto skipped = r.skip_until(u8{';'});
    ASSERT_TRUE(skipped.is_ok());
    EXPECT_EQ(skipped.value_ref(), 1u);
  }
}

// ---------------------------------------------------------------------------
// read_exact

TEST(ReadExact, FillsAcrossShortReadsAndFailsAtTheEndKeepingWhatCame) {
  {
    // The calls deliver 3 bytes, nothing, 4 bytes and then the 1 byte still wanted. The last read
    // may be offered no more than that byte, or it would run past the 8-byte buffer.
    io_script::Reader r("0123456789",
                        {{.max = 3}, {.os_error = EINTR}, {.max = 4}});
    u8 buf[8] = {};
    ASSERT_TRUE(r.read_exact(Slice<u8>(buf)).is_ok());
    EXPECT_EQ(to_string(Slice<const u8>(buf, 8)), "01234567");
  }
  {
    io_script::Reader r("abc", {{.max = 2}});
    // The dashes make untouched positions visible: "abc" is stored before the end is found, and
    // the last two bytes keep their old value.
    u8 buf[5] = {'-', '-', '-', '-', '-'};
    auto e = r.read_exact(Slice<u8>(buf));
    ASSERT_TRUE(e.is_err());
    EXPECT_EQ(e.error_ref().kind(), io::ErrorKind::UnexpectedEof);
    EXPECT_EQ(io_test::display(e.error_ref()), "failed to fill whole buffer");
    EXPECT_EQ(to_string(Slice<const u8>(buf, 5)), "abc--");
  }
  {
    // Unlike EINTR in the first block, EIO is passed on at once, even though the remaining two
    // bytes could have been read by a further call.
    io_script::Reader r("abc", {{.max = 1}, {.os_error = EIO}});
    u8 buf[3] = {};
    auto e = r.read_exact(Slice<u8>(buf));
    ASSERT_TRUE(e.is_err());
    EXPECT_EQ(e.error_ref().raw_os_error(), io_test::os_code(EIO));
  }
}

TEST(ReadBufExact, AdvancesTheCursorAndReportsTheEnd) {
  // The first call collects 2 bytes, is interrupted, and collects 2 more. Progress lives in the
  // buffer behind the cursor, so it survives the retry.
  io_script::Reader r("abcdef", {{.max = 2}, {.os_error = EINTR}},
                      /*own=*/true);
  u8 storage[4];
  io::BorrowedBuf buf = io::BorrowedBuf::uninit(storage, 4);
  ASSERT_TRUE(r.read_buf_exact(buf.unfilled()).is_ok());
  EXPECT_EQ(to_string(buf.filled_bytes()), "abcd");
  EXPECT_EQ(buf.init_len(), 4u);
  u8 more[4];
  // Two bytes remain for a buffer of four. The call fails, yet "ef" stays recorded as filled, so
  // the caller can tell how much arrived.
  io::BorrowedBuf tail = io::BorrowedBuf::uninit(more, 4);
  auto e = r.read_buf_exact(tail.unfilled());
  ASSERT_TRUE(e.is_err());
  EXPECT_EQ(e.error_ref().kind(), io::ErrorKind::UnexpectedEof);
  EXPECT_EQ(to_string(tail.filled_bytes()), "ef");
}

// ---------------------------------------------------------------------------
// Bytes that arrive together with Interrupted

// What a composite read or copy ended with: its count and the bytes it
// delivered, or the error it gave.
struct Delivered {
  bool ok;
  // Stays 0 on an error, where the operation returns no count of its own.
  velk::u64 count;
  std::string bytes;
};

template <class T> Delivered outcome(const io::Result<T> &r, std::string b) {
  if (r.is_err())
    return {false, 0, std::move(b)};
  // An operation that returns Unit reports no count, so the number of delivered bytes takes its
  // place and the test can check all cases alike. A braced list is evaluated left to right, which
  // is why b.size() is read before b is moved from.
  if constexpr (std::is_same_v<T, velk::Unit>)
    return {true, b.size(), std::move(b)};
  else
    return {true, static_cast<velk::u64>(r.value_ref()), std::move(b)};
}

using BufScripted = io::BufReader<io_script::Reader>;

// Every composite that retries Interrupted, over a reader whose second call
// delivers its bytes into the caller's buffer and then reports Interrupted,
// as a read cut short by a signal after part of the transfer does.
struct RetryCase {
  const char *name;
  // A plain function pointer, so the lambdas in the table cannot capture anything. The reader
  // comes in by value, and each run starts with an unread script.
  Delivered (*run)(io_script::Reader r);
};

const RetryCase RETRY_CASES[] = {
    {"read_to_end",
     [](io_script::Reader r) {
       io::ByteVec v;
       auto n = r.read_to_end(v);
       return outcome(n, vec_text(v));
     }},
    {"read_to_string",
     [](io_script::Reader r) {
       io::String s;
       auto n = r.read_to_string(s);
       return outcome(n, to_string(s.as_bytes()));
     }},
    {"read_buf_exact",
     [](io_script::Reader r) {
       // Exactly the length of "hello world". One byte more and the call would end in
       // UnexpectedEof, one less and the comparison with the full text would fail.
       u8 storage[11];
       io::BorrowedBuf buf = io::BorrowedBuf::uninit(storage, 11);
       auto n = r.read_buf_exact(buf.unfilled());
       return outcome(n, to_string(buf.filled_bytes()));
     }},
    {"copy through the stack buffer",
     [](io_script::Reader r) {
       io_script::Writer w;
       auto n = io::copy(r, w);
       return outcome(n, w.out());
     }},
    {"copy into a vector",
     [](io_script::Reader r) {
       io::ByteVec v;
       io::VecWriter w(v);
       auto n = io::copy(r, w);
       return outcome(n, vec_text(v));
     }},
    {"BufReader read_exact",
     [](io_script::Reader r) {
       BufScripted b(64, static_cast<io_script::Reader &&>(r));
       u8 out[11] = {};
       auto n = b.read_exact(Slice<u8>(out));
       return outcome(n, to_string(Slice<const u8>(out, 11)));
     }},
    {"BufReader read_until",
     [](io_script::Reader r) {
       BufScripted b(64, static_cast<io_script::Reader &&>(r));
       io::ByteVec v;
       // The text has no ';', so the search runs to the end of the stream and meets all the
       // scripted interruptions. read_line below does the same, as there is no newline either.
       auto n = b.read_until(u8{';'}, v);
       return outcome(n, vec_text(v));
     }},
    {"BufReader read_line",
     [](io_script::Reader r) {
       BufScripted b(64, static_cast<io_script::Reader &&>(r));
       io::String s;
       auto n = b.read_line(s);
       return outcome(n, to_string(s.as_bytes()));
     }},
    {"BufReader skip_until, then the rest",
     [](io_script::Reader r) {
       BufScripted b(64, static_cast<io_script::Reader &&>(r));
       // Skips up to and including the first 'o', the 5 bytes of "hello". The other 6 go to rest,
       // and the two counts must add up to 11. The skipped bytes themselves are gone, so the
       // literal below stands in for them and the count is what proves the skip.
       auto n = b.skip_until(u8{'o'});
       io::ByteVec rest;
       auto m = b.read_to_end(rest);
       if (n.is_err() || m.is_err())
         return Delivered{false, 0, ""};
       return Delivered{true, n.value_ref() + m.value_ref(),
                        "hello" + vec_text(rest)};
     }},
    {"BufReader read_to_end after a buffered read",
     [](io_script::Reader r) {
       BufScripted b(64, static_cast<io_script::Reader &&>(r));
       u8 first[2] = {};
       // Taking 2 bytes leaves data behind in the BufReader: with the first script a fill brings 5
       // bytes and 3 stay buffered. read_to_end has to hand those over before it goes back to the
       // inner reader.
       if (b.read_exact(Slice<u8>(first)).is_err())
         return Delivered{false, 0, ""};
       io::ByteVec v;
       auto n = b.read_to_end(v);
       Delivered d =
           outcome(n, to_string(Slice<const u8>(first, 2)) + vec_text(v));
       // read_to_end counts just what it appended, so the 2 bytes read before it are added to
       // match the full text.
       d.count += 2;
       return d;
     }},
    {"copy from a BufReader",
     [](io_script::Reader r) {
       BufScripted b(16, static_cast<io_script::Reader &&>(r));
       io_script::Writer w;
       auto n = io::copy(b, w);
       return outcome(n, w.out());
     }},
};

TEST(Interrupted, BytesThatCameWithItAreKeptByEveryRetryingComposite) {
  // Losing the bytes that came with an interruption changes the result visibly. In the second
  // script "hel" arrives, then "lo w" together with EINTR, then "orld"; a retry that dropped the
  // middle part would end with "helorld" and a count of 7.
  const std::string data = "hello world";
  // Where the interrupted call falls: the first call, or after a plain one.
  const std::vector<std::vector<Event>> scripts = {
      {{.max = 5, .os_error = EINTR, .data_then_error = true}},
      {{.max = 3}, {.max = 4, .os_error = EINTR, .data_then_error = true}},
      {{.max = 3},
       {.max = 1, .os_error = EINTR, .data_then_error = true},
       {.os_error = EINTR},
       {.max = 2, .os_error = EINTR, .data_then_error = true}},
  };
  for (const RetryCase &c : RETRY_CASES) {
    for (usize i = 0; i < scripts.size(); ++i) {
      SCOPED_TRACE(testing::Message() << c.name << ", script " << i);
      // The reader needs its own read_buf here. A plain read returns either a count or an error,
      // so it has no way to report bytes and EINTR from the same call; the cursor of read_buf
      // records the bytes separately from the result.
      Delivered d = c.run(io_script::Reader(data, scripts[i], /*own=*/true));
      EXPECT_TRUE(d.ok);
      EXPECT_EQ(d.bytes, data);
      EXPECT_EQ(d.count, data.size());
    }
  }
}

// ---------------------------------------------------------------------------
// write_all and write_all_vectored

TEST(WriteAll, AssemblesShortWritesRetriesInterruptedAndStopsOnZero) {
  {
    // The writer takes at most 3 bytes a call. After the interruption it accepts 1, 3, 3, 3 and 1
    // bytes, and each call must start where the previous one stopped.
    io_script::Writer w(3, {{.os_error = EINTR}, {.max = 1}});
    ASSERT_TRUE(w.write_all(bytes_of("hello world")).is_ok());
    EXPECT_EQ(w.out(), "hello world");
  }
  {
    // The empty event is an ordinary call, which takes the 4 bytes allowed. The next call accepts
    // 0, and write_all has to turn that into an error, since retrying a writer that makes no
    // progress could loop forever.
    io_script::Writer w(4, {{}, {.max = 0}});
    auto e = w.write_all(bytes_of("abcdefgh"));
    ASSERT_TRUE(e.is_err());
    EXPECT_EQ(e.error_ref().kind(), io::ErrorKind::WriteZero);
    EXPECT_EQ(io_test::display(e.error_ref()), "failed to write whole buffer");
    EXPECT_EQ(w.out(), "abcd");
  }
  {
    // The error carries no count of the bytes that went out before it, so the caller learns of the
    // failure but not that "ab" was already written.
    io_script::Writer w(2, {{}, {.os_error = ENOSPC}});
    auto e = w.write_all(bytes_of("abcdef"));
    ASSERT_TRUE(e.is_err());
    EXPECT_EQ(e.error_ref().raw_os_error(), io_test::os_code(ENOSPC));
    EXPECT_EQ(w.out(), "ab");
  }
}

TEST(WriteAllVectored, AdvancesPastCoveredAndEmptySlices) {
  std::string three = "abc", two = "de";
  io::IoSlice slices[] = {io::IoSlice(), io::IoSlice(bytes_of(three)),
                          io::IoSlice(), io::IoSlice(bytes_of(two))};
  io_script::Writer w(3, {}, /*vectored=*/true);
  ASSERT_TRUE(w.write_all_vectored(Slice<io::IoSlice>(slices)).is_ok());
  EXPECT_EQ(w.out(), "abcde");
  // The leading empty slice is dropped before the first call, while the one between the texts is
  // still passed along. Once 3 bytes are taken, "abc" and the empty slice after it go together.
  // Without that, a call left with nothing but empty slices would return 0 and be mistaken for a
  // writer that has stopped.
  EXPECT_EQ(w.log().vectored,
            (std::vector<std::vector<usize>>{{3, 0, 2}, {2}}));
}

TEST(WriteAllVectored, SplitsInsideSlicesAndFailsOnZero) {
  std::string a = "12345", b = "678";
  {
    io::IoSlice slices[] = {io::IoSlice(bytes_of(a)), io::IoSlice(bytes_of(b))};
    // The log includes the interrupted call, so {5, 3} appears twice: the retry sends the same
    // views. The 4 bytes then accepted leave 1 byte of the first slice, and the last call sends 1
    // + 3.
    io_script::Writer w(4, {{.os_error = EINTR}}, /*vectored=*/true);
    ASSERT_TRUE(w.write_all_vectored(Slice<io::IoSlice>(slices)).is_ok());
    EXPECT_EQ(w.out(), "12345678");
    EXPECT_EQ(w.log().vectored,
              (std::vector<std::vector<usize>>{{5, 3}, {5, 3}, {1, 3}}));
  }
  {
    io::IoSlice slices[] = {io::IoSlice(bytes_of(a)), io::IoSlice(bytes_of(b))};
    // The first call takes 6 bytes, all of "12345" and the '6' of the second slice, so the failure
    // happens in the middle of a slice.
    io_script::Writer w(6, {{}, {.max = 0}}, /*vectored=*/true);
    auto e = w.write_all_vectored(Slice<io::IoSlice>(slices));
    ASSERT_TRUE(e.is_err());
    EXPECT_EQ(e.error_ref().kind(), io::ErrorKind::WriteZero);
    EXPECT_EQ(w.out(), "123456");
    // The caller's views were advanced in place to what is left.
    EXPECT_EQ(to_string(slices[1].as_slice()), "78");
  }
}

TEST(IoSlice, AdvancingPastTheEndPanics) {
  std::string a = "abc";
  EXPECT_EQ(velk_test::panic_message([&] {
              io::IoSlice s(bytes_of(a));
              s.advance(4);
            }),
            "advancing IoSlice beyond its length");
  EXPECT_EQ(velk_test::panic_message([&] {
              // The limit is the sum of the lengths, 3 here, and not the number of slices; the
              // empty slice adds nothing to it.
              io::IoSlice s[] = {io::IoSlice(bytes_of(a)), io::IoSlice()};
              Slice<io::IoSlice> v(s);
              io::IoSlice::advance_slices(v, 4);
            }),
            "advancing io slices beyond their length");
  io::IoSlice s[] = {io::IoSlice(bytes_of(a)), io::IoSlice()};
  Slice<io::IoSlice> v(s);
  // Advancing by exactly the total is allowed, and it removes the trailing empty slice as well, so
  // v ends up empty. The call changes v itself, while the array behind it keeps its two elements.
  io::IoSlice::advance_slices(v, 3);
  EXPECT_TRUE(v.is_empty());
}

// ---------------------------------------------------------------------------
// write_fmt

struct FailsToFormat {};

} // namespace

// A specialisation has to be declared in a namespace that encloses the template, which is why the
// unnamed namespace is closed above and opened again below.
template <> struct velk::core::fmt::Display<FailsToFormat> {
  static velk::core::fmt::Result fmt(const FailsToFormat &,
                                     velk::core::fmt::Formatter &) {
    // Fails without writing to the formatter, so the stream has no error of its own to report.
    return velk::core::fmt::Result(velk::Err(velk::core::fmt::Error{}));
  }
};

namespace {

TEST(WriteFmt, ReturnsTheWritersOwnError) {
  {
    // The 8 characters exceed the 5 a call may take, and {:>4} pads "ab" on the left to four
    // columns.
    io_script::Writer w(5);
    ASSERT_TRUE((io::write_fmt<"{}-{:>4}|">(w, 12, "ab")).is_ok());
    EXPECT_EQ(w.out(), "12-  ab|");
  }
  {
    // The first write takes "1", the second fails with EPIPE. A formatting error carries no
    // details, so write_fmt has to keep the stream's error aside and return that one.
    io_script::Writer w(100, {{}, {.os_error = EPIPE}});
    auto e = io::write_fmt<"{} and {}">(w, 1, 2);
    ASSERT_TRUE(e.is_err());
    EXPECT_EQ(e.error_ref().raw_os_error(), io_test::os_code(EPIPE));
    EXPECT_EQ(w.out(), "1");
  }
  {
    io_script::Writer w(100, {{.max = 0}});
    auto e = io::write_fmt<"x{}">(w, 1);
    ASSERT_TRUE(e.is_err());
    EXPECT_EQ(e.error_ref().kind(), io::ErrorKind::WriteZero);
  }
  // Formatting failed while the writer reported nothing, so there is no stream error to return.
  // The fault lies with the Display implementation, and it ends in a panic instead of an invented
  // I/O error.
  EXPECT_EQ(velk_test::panic_message([] {
              io_script::Writer w;
              (void)io::write_fmt<"a{}">(w, FailsToFormat{});
            }),
            "a formatting trait implementation returned an error when the "
            "underlying stream did not");
}

// ---------------------------------------------------------------------------
// Type erasure and replaced composites

// A writer with its own write_all: every caller must reach it.
class CountingWriter : public io::Write<CountingWriter> {
public:
  io::Result<usize> write(Slice<const u8> b) {
    out += to_string(b);
    return velk::Ok(b.len());
  }
  // Appends directly rather than through write, so the counter shows whether a caller reached this
  // version or the shared one built on write.
  io::Result<velk::Unit> write_all(Slice<const u8> b) {
    ++own_write_all;
    out += to_string(b);
    return velk::Ok();
  }
  io::Result<velk::Unit> flush() { return velk::Ok(); }
  std::string out;
  int own_write_all = 0;
};

TEST(DynWrite, ReachesTheStreamsOwnOperations) {
  CountingWriter w;
  // Keeps a pointer to w, as the check on again.self below shows, so w must outlive d.
  io::DynWrite d = io::DynWrite::from(w);
  ASSERT_TRUE(d.write_all(bytes_of("ab")).is_ok());
  ASSERT_TRUE((io::write_fmt<"{}{}">(d, 1, 2)).is_ok());
  ASSERT_TRUE((io::write_fmt<"{}">(w, 3)).is_ok());
  EXPECT_EQ(w.out, "ab123");
  // One direct call, one for each of the two arguments of "{}{}", and one for the 3 written
  // straight to w.
  EXPECT_EQ(w.own_write_all, 4);
  EXPECT_FALSE(d.is_write_vectored());
  // Wrapping an erased writer again must point at the original stream. Pointing at d would add an
  // indirection per layer and tie the new handle to the lifetime of d.
  io::DynWrite again = io::DynWrite::from(d);
  EXPECT_EQ(again.self, static_cast<void *>(&w));
}

// ---------------------------------------------------------------------------
// In-memory streams

TEST(VecWriter, VectoredWriteReservesTheTotalOnce) {
  io::ByteVec v;
  // Writes go into the caller's vector, so v can be inspected and resized below while w is still
  // in use.
  io::VecWriter w(v);
  std::string a = "abc", b = "defghij";
  const io::IoSlice parts[] = {io::IoSlice(bytes_of(a)), io::IoSlice(),
                               io::IoSlice(bytes_of(b))};
  auto n = w.write_vectored(Slice<const io::IoSlice>(parts));
  ASSERT_TRUE(n.is_ok());
  EXPECT_EQ(n.value_ref(), 10u);
  EXPECT_EQ(vec_text(v), "abcdefghij");
  // One reservation of 10; appending 3 and then 7 would have grown twice.
  EXPECT_EQ(v.capacity(), 10u);
  EXPECT_TRUE(w.is_write_vectored());
  // The vector is exactly full here, so this is the lower bound of the suggested size and not its
  // free space.
  EXPECT_EQ(w.buffer_size(), 8192u);
  // With more than 8192 bytes free the spare capacity itself is reported. It is computed rather
  // than written as a number, because reserve may allocate more than was asked for.
  v.reserve(20000);
  EXPECT_EQ(w.buffer_size(), v.capacity() - v.len());
}

TEST(SliceReader, ReadsLinesExactAndToTheEnd) {
  std::string text = "one\ntwo\nrest";
  io::SliceReader r(bytes_of(text));
  io::String line;
  ASSERT_TRUE(r.read_line(line).is_ok());
  EXPECT_EQ(to_string(line.as_bytes()), "one\n");
  u8 four[4];
  // All the calls move the same position forward: the line took "one\n", this takes the next four
  // bytes, and read_to_end gets the remaining "rest".
  ASSERT_TRUE(r.read_exact(Slice<u8>(four)).is_ok());
  EXPECT_EQ(to_string(Slice<const u8>(four, 4)), "two\n");
  io::ByteVec v;
  auto n = r.read_to_end(v);
  ASSERT_TRUE(n.is_ok());
  EXPECT_EQ(vec_text(v), "rest");
  u8 one[1];
  EXPECT_EQ(r.read_exact(Slice<u8>(one)).error_ref().kind(),
            io::ErrorKind::UnexpectedEof);
}

// ---------------------------------------------------------------------------
// BorrowedBuf

TEST(BorrowedBuf, TracksFilledAndInitialisedBytes) {
  u8 storage[16];
  io::BorrowedBuf buf = io::BorrowedBuf::uninit(storage, 16);
  io::BorrowedCursor c = buf.unfilled();
  c.append(bytes_of("abcd"));
  EXPECT_EQ(buf.len(), 4u);
  EXPECT_EQ(buf.init_len(), 4u);
  c.set_init(2); // bytes 4 and 5 now count as initialised
  EXPECT_EQ(buf.init_len(), 6u);
  c.set_init(1); // init never goes down
  EXPECT_EQ(buf.init_len(), 6u);
  // Byte 7 lies beyond the 6 bytes marked initialised, so ensure_init has to clear it. The
  // non-zero value makes sure the check sees that happen.
  storage[7] = 0x55;
  c.ensure_init();
  EXPECT_EQ(buf.init_len(), 16u);
  EXPECT_EQ(storage[7], 0u);
  io::BorrowedCursor later = buf.unfilled();
  // Starts at the 4 bytes already filled and adds 3. c was taken when nothing was filled, so its
  // own count covers both and gives 7: cursors share the buffer's state and differ in their
  // starting point.
  later.advance(3);
  EXPECT_EQ(later.written(), 3u);
  EXPECT_EQ(c.written(), 7u);
  // Resets the filled length but not the initialised one, so a buffer that is used again need not
  // be cleared a second time.
  buf.clear();
  EXPECT_EQ(buf.len(), 0u);
  EXPECT_EQ(buf.init_len(), 16u);
  EXPECT_EQ(velk_test::panic_message([&] { buf.unfilled().advance(17); }),
            "advancing a cursor by 17 bytes beyond its capacity of 16");
}

// ---------------------------------------------------------------------------
// Seek

class MemSeek : public io::Seek<MemSeek> {
public:
  io::Result<velk::u64> seek(io::SeekFrom p) {
    ++calls;
    // Signed, since offsets may be negative: End with an offset of -10 and a size of 100 gives
    // position 90.
    velk::i64 base = p.whence == io::SeekFrom::Whence::Start ? 0
                     : p.whence == io::SeekFrom::Whence::End
                         ? static_cast<velk::i64>(size)
                         : static_cast<velk::i64>(pos);
    pos = static_cast<velk::u64>(base + p.offset);
    return velk::Ok(pos);
  }
  velk::u64 pos = 0, size = 0;
  int calls = 0;
};

TEST(Seek, StreamLenRestoresThePosition) {
  MemSeek s;
  s.size = 100;
  s.pos = 40;
  auto len = s.stream_len();
  ASSERT_TRUE(len.is_ok());
  EXPECT_EQ(len.value_ref(), 100u);
  EXPECT_EQ(s.pos, 40u);
  s.pos = 100;
  // Clears the calls made by the first stream_len, so that the check below counts the second
  // alone: one to learn the position and one to the end.
  s.calls = 0;
  ASSERT_TRUE(s.stream_len().is_ok());
  EXPECT_EQ(s.calls, 2); // already at the end: no seek back
}

} // namespace

namespace {

TEST(Util, EmptySinkAndRepeat) {
  io::Empty e = io::empty();
  io::ByteVec v;
  EXPECT_EQ(e.read_to_end(v).value_ref(), 0u);
  // Reading from a stream known to be empty must not allocate, while the write below reports all 4
  // bytes as accepted although they go nowhere.
  EXPECT_EQ(v.capacity(), 0u);
  EXPECT_EQ(e.write(bytes_of("gone")).value_ref(), 4u);
  io::String line;
  EXPECT_EQ(e.read_line(line).value_ref(), 0u);
  io::Sink s = io::sink();
  ASSERT_TRUE((io::write_fmt<"{}">(s, 12345)).is_ok());
  io::Repeat r = io::repeat(u8{'z'});
  u8 buf[5] = {};
  ASSERT_TRUE(r.read_exact(Slice<u8>(buf)).is_ok());
  EXPECT_EQ(to_string(Slice<const u8>(buf, 5)), "zzzzz");
  // An endless stream has no end to read to and no vector could hold it, so the call has to give
  // up with an error.
  EXPECT_EQ(r.read_to_end(v).error_ref().kind(), io::ErrorKind::OutOfMemory);
  EXPECT_EQ(velk_test::render<velk::core::fmt::Debug>(r), "Repeat { .. }");
}

} // namespace

namespace {

// The alternate flag selects the forms spread over several lines that the test below expects.
velk::core::fmt::FormattingOptions alternate() {
  velk::core::fmt::FormattingOptions o;
  o.alternate(true);
  return o;
}

TEST(DebugForms, ViewsAndBuffers) {
  using velk::core::fmt::Debug;
  const u8 bytes[] = {1, 2, 3};
  u8 storage[8] = {};
  io::BorrowedBuf buf = io::BorrowedBuf::uninit(storage, 8);
  buf.unfilled().append(Slice<const u8>(bytes, 2));
  // Called on the buffer, the count runs from its start, so 4 bytes are initialised with 2 filled.
  // On a cursor it runs from the fill position, as in the test above, where set_init(2) after 4
  // bytes gave 6.
  buf.set_init(4);
  EXPECT_EQ(velk_test::render<Debug>(io::IoSlice(Slice<const u8>(bytes))),
            "[1, 2, 3]");
  EXPECT_EQ(velk_test::render<Debug>(io::IoSlice()), "[]");
  // Shows 1 and 2 because buf writes straight into storage; the array was all zeros before the
  // append.
  EXPECT_EQ(velk_test::render<Debug>(io::IoSliceMut(Slice<u8>(storage, 2))),
            "[1, 2]");
  EXPECT_EQ(velk_test::render<Debug>(io::IoSlice(Slice<const u8>(bytes, 2)),
                                     alternate()),
            "[\n    1,\n    2,\n]");
  EXPECT_EQ(velk_test::render<Debug>(buf),
            "BorrowedBuf { init: 4, filled: 2, capacity: 8 }");
  EXPECT_EQ(velk_test::render<Debug>(buf, alternate()),
            "BorrowedBuf {\n    init: 4,\n    filled: 2,\n    capacity: 8,\n}");
}

} // namespace
