// The line writer: complete lines leave at once, text after the last
// newline waits, and short writes and refusals of the inner writer leave
// the buffer holding exactly what was not taken.
#include "std/src/io/buffered/linewriter.h"

#include "tests/std/io/render.h"
#include "tests/support/io_script.h"

#include <functional>

#include <gtest/gtest.h>

// Writes "<", runs `nested` (which writes into the stream being formatted
// into), writes ">".
struct WritesWhenFormatted {
  // Void, so an error inside the nested write cannot come back through fmt; the callback has to
  // check its own result, as the lambdas in the cases do with EXPECT_TRUE.
  std::function<void()> nested;
};

template <> struct velk::core::fmt::Display<WritesWhenFormatted> {
  static velk::core::fmt::Result fmt(const WritesWhenFormatted &a,
                                     velk::core::fmt::Formatter &f) {
    velk::core::fmt::Result r = f.write_str("<");
    if (r.is_err())
      return r;
    // Runs between the two write_str calls on the same writer, so its bytes belong after the "<"
    // and before the ">".
    a.nested();
    return f.write_str(">");
  }
};

namespace {

using namespace io_script;
using io::IoSlice;
using io::LineWriter;

enum class Op { Write, WriteAll, Flush };

// One step of a case. Flush leaves data empty, and write_all reports no count, so returns matters
// for Write alone.
struct Action {
  Op op;
  std::string data;
  // For Write: the count it must return.
  usize returns = 0;
};

struct LineCase {
  const char *what;
  usize capacity;
  // The script of the inner writer, used up one event per call. Once it is spent the inner writer
  // takes what it is given, which is why many cases leave it empty.
  std::vector<Event> inner;
  std::vector<Action> actions;
  // What the inner writer took in each call, not what it was offered: "one\ntwo\n" offered under a
  // limit of 4 is recorded as "one\n", and a call that took 0 bytes as an empty string.
  std::vector<std::string> inner_writes;
  std::string buffered_after;
};

// Must stay defined above LINE_CASES, which copies it while globals are being initialized;
// definition order within a source file decides which of them is constructed first.
const std::string TWO_THOUSAND(2000, 'z');

// With a limit of 4, "one\ntwo\nthr" has 8 bytes of lines: 4 go out, "two\n" is buffered, the
// count is 8 and "thr" is left to the caller. With capacity 8 and a limit of 1,
// "aa\nbbbbbbbbbbbb\n" sends "a"; the next 8 bytes are "a\nbbbbbb", cut after their newline to
// "a\n", so the count is 1 + 2 = 3. With no newline in that window, as in the case before it, the
// whole 8 bytes are kept and the count is 2 + 8 = 10.
const LineCase LINE_CASES[] = {
    {"text without a newline is held",
     1024,
     {},
     {{Op::Write, "abc", 3}},
     {},
     "abc"},
    {"the lines go out in one write, the rest waits",
     1024,
     {},
     {{Op::Write, "abc\ndef", 7}},
     {"abc\n"},
     "def"},
    {"write_all: the same split",
     1024,
     {},
     {{Op::WriteAll, "abc\ndef"}},
     {"abc\n"},
     "def"},
    {"a buffer ending in a newline is flushed before more text",
     1024,
     {{.max = 3}},
     {{Op::Write, "ab\ncd\n", 6}, {Op::Write, "x", 1}},
     {"ab\n", "cd\n"},
     "x"},
    {"2000 bytes without a newline after 10 buffered: flush, then bypass",
     1024,
     {},
     {{Op::Write, "0123456789", 10}, {Op::Write, TWO_THOUSAND, 2000}},
     {"0123456789", TWO_THOUSAND},
     ""},
    {"a short write inside the lines buffers their unwritten part",
     1024,
     {{.max = 4}},
     {{Op::Write, "one\ntwo\nthr", 8}},
     {"one\n"},
     "two\n"},
    {"unwritten lines longer than the buffer: a buffer's worth",
     8,
     {{.max = 2}},
     {{Op::Write, "aaaaaaaaaa\nbbbbbbbbbb\n", 10}},
     {"aa"},
     "aaaaaaaa"},
    {"...cut after the last newline it holds",
     8,
     {{.max = 1}},
     {{Op::Write, "aa\nbbbbbbbbbbbb\n", 3}},
     {"a"},
     "a\n"},
    {"all lines out, a tail as long as the buffer is not taken",
     4,
     {},
     {{Op::Write, "a\nbcdefg", 2}},
     {"a\n"},
     ""},
    {"an inner write of 0 inside write returns 0",
     16,
     {{.max = 0}},
     {{Op::Write, "a\nb", 0}},
     {""},
     ""},
    {"write_all sends the buffered prefix with the lines in one write",
     16,
     {},
     {{Op::Write, "ab", 2}, {Op::WriteAll, "c\nd"}},
     {"abc\n"},
     "d"},
    {"write_all: lines that do not fit flush the prefix and bypass",
     4,
     {},
     {{Op::Write, "ab", 2}, {Op::WriteAll, "cdefg\nh"}},
     {"ab", "cdefg\n"},
     "h"},
    {"write_all without a newline after a completed line flushes it",
     16,
     {{.max = 2}},
     {{Op::Write, "a\nb\n", 4}, {Op::WriteAll, "c"}},
     {"a\n", "b\n"},
     "c"},
    {"flush empties the buffer",
     16,
     {},
     {{Op::Write, "partial", 7}, {Op::Flush}},
     {"partial"},
     ""},
};

TEST(LineWriter, HandsOverCompleteLinesAndHoldsTheRest) {
  for (const LineCase &c : LINE_CASES) {
    SCOPED_TRACE(c.what);
    CallLog log;
    // The log is declared before the writer and so outlives it: the destructor flushes what is
    // still buffered. For the same reason the comparisons have to happen while the writer is
    // alive.
    LineWriter<Writer> w(c.capacity, Writer(log, c.inner));
    for (const Action &a : c.actions) {
      switch (a.op) {
      case Op::Write: {
        auto n = w.write(bytes_of(a.data));
        ASSERT_TRUE(n.is_ok());
        // The count may be smaller than the data, and the test does not offer the rest again, so
        // buffered_after shows just what this one call accepted.
        EXPECT_EQ(n.value_ref(), a.returns);
        break;
      }
      case Op::WriteAll:
        ASSERT_TRUE(w.write_all(bytes_of(a.data)).is_ok());
        break;
      case Op::Flush:
        ASSERT_TRUE(w.flush().is_ok());
        break;
      }
    }
    // Compares call by call, so lines that arrive complete but split over two inner writes fail
    // the case too.
    EXPECT_EQ(log.writes, c.inner_writes);
    EXPECT_EQ(to_string(w.buffer()), c.buffered_after);
  }
}

TEST(LineWriter, ARefusingInnerWriterFailsTheFlushAndKeepsTheBytes) {
  CallLog log;
  // The text written next has no newline and stays in the buffer, so the refusal is still unused
  // when flush makes the first inner call.
  LineWriter<Writer> w{Writer(log, {{.max = 0}})};
  ASSERT_TRUE(w.write_all(bytes_of("abc")).is_ok());
  auto r = w.flush();
  ASSERT_TRUE(r.is_err());
  // A flush cannot finish when the inner writer takes 0 bytes, so it reports WriteZero. A plain
  // write passes the 0 on as its count instead, as one of the line cases shows.
  EXPECT_EQ(r.error_ref().kind(), io::ErrorKind::WriteZero);
  EXPECT_EQ(io_test::display(r.error_ref()),
            "failed to write the buffered data");
  EXPECT_EQ(to_string(w.buffer()), "abc");
}

TEST(LineWriter, ErrorsOfTheInnerWriterComeBackAndLoseNothing) {
  CallLog log;
  // Two failures for two inner calls: the first write spends EIO, the write_all after it spends
  // EPIPE, and the final flush finds the script empty and succeeds.
  LineWriter<Writer> w(16,
                       Writer(log, {{.os_error = EIO}, {.os_error = EPIPE}}));
  ASSERT_TRUE(w.write_all(bytes_of("ab")).is_ok());
  // Emptying the buffer fails first: the new lines are not taken.
  auto first = w.write(bytes_of("c\n"));
  ASSERT_TRUE(first.is_err());
  EXPECT_EQ(first.error_ref().raw_os_error(), io_test::os_code(EIO));
  // Since "c\n" was not taken, offering it again below does not duplicate it.
  EXPECT_EQ(to_string(w.buffer()), "ab");
  // write_all joins the lines to the buffer and flushes both together;
  // when that flush fails, all of it stays buffered for the next try.
  auto second = w.write_all(bytes_of("c\n"));
  ASSERT_TRUE(second.is_err());
  EXPECT_EQ(second.error_ref().raw_os_error(), io_test::os_code(EPIPE));
  // Here the failed call did take its bytes. The caller must only flush; writing "c\n" again would
  // send it twice.
  EXPECT_EQ(to_string(w.buffer()), "abc\n");
  ASSERT_TRUE(w.flush().is_ok());
  EXPECT_EQ(log.all(), "abc\n");
}

TEST(LineWriter, DropFlushesTheIncompleteLine) {
  CallLog log;
  {
    LineWriter<Writer> w{Writer(log)};
    ASSERT_TRUE(w.write_all(bytes_of("no newline")).is_ok());
    // Checked inside the scope, so that the bytes seen after it can only come from the destructor.
    EXPECT_TRUE(log.writes.empty());
  }
  EXPECT_EQ(log.writes, (std::vector<std::string>{"no newline"}));
}

struct VectoredLineCase {
  const char *what;
  bool inner_vectored;
  // The most bytes one inner call takes; usize(-1) means no limit.
  usize inner_max;
  std::string prefill;
  std::vector<std::string> views;
  // Counts bytes taken from the views, whether sent or buffered, but not the prefill: 2 + 3 + 2 =
  // 7 in the first case.
  usize returned;
  std::vector<std::vector<usize>> vectored_calls;
  std::vector<std::string> inner_writes;
  std::string buffered_after;
};

// The vectored path splits between views, not at the newline: of "ab", "c\nd", "ef" the last
// newline is in the second view, so "abc\nd" leaves together, with the "d", and only "ef" is
// buffered. When the inner writer takes just 2 of those 5 bytes, "ef" must not be buffered,
// because it would overtake the unsent "c\nd". Without vectored support a single view goes through
// write, which does split at the newline: "a\n" leaves, "b" waits, and "cd" is not taken.
const VectoredLineCase VECTORED_CASES[] = {
    {"lines out in one call after the buffer, the rest buffered",
     true,
     usize(-1),
     "x",
     {"ab", "c\nd", "ef"},
     7,
     {{1}, {2, 3}},
     {"x", "abc\nd"},
     "ef"},
    {"a short vectored write returns its count and buffers nothing",
     true,
     2,
     "",
     {"ab", "c\nd", "ef"},
     2,
     {{2, 3}},
     {"ab"},
     ""},
    {"no newline: buffered like a buffered writer",
     true,
     usize(-1),
     "",
     {"ab", "cd"},
     4,
     {},
     {},
     "abcd"},
    {"empty views after the lines are skipped",
     true,
     usize(-1),
     "",
     {"a\n", "", "b"},
     3,
     {{2}},
     {"a\n"},
     "b"},
    {"not vectored: the first non-empty view goes through write",
     false,
     usize(-1),
     "",
     {"", "a\nb", "cd"},
     3,
     {},
     {"a\n"},
     "b"},
};

TEST(LineWriter, VectoredWritesFollowTheLineRules) {
  for (const VectoredLineCase &c : VECTORED_CASES) {
    SCOPED_TRACE(c.what);
    CallLog log;
    // The same limit is repeated because an event covers a single inner call; eight are more than
    // a case here needs.
    std::vector<Event> script(8, Event{.max = c.inner_max});
    LineWriter<Writer> w(16, Writer(log, script, c.inner_vectored));
    if (!c.prefill.empty()) {
      ASSERT_TRUE(w.write(bytes_of(c.prefill)).is_ok());
      log = CallLog{}; // what the prefill itself sent is not part of the case
    }
    std::vector<IoSlice> views;
    // Taken by reference because the views point into the strings of the case; a copy per turn
    // would be gone before write_vectored reads it.
    for (const std::string &v : c.views)
      views.emplace_back(bytes_of(v));
    auto n = w.write_vectored(Slice<const IoSlice>(views.data(), views.size()));
    ASSERT_TRUE(n.is_ok());
    EXPECT_EQ(n.value_ref(), c.returned);
    EXPECT_EQ(log.writes, c.inner_writes);
    EXPECT_EQ(to_string(w.buffer()), c.buffered_after);
  }
}

// Formatted writes apply the line rules once, to the whole text: its
// completed lines leave in one write with what was buffered before them.
using FmtWriter = LineWriter<Writer>;

struct FmtLineCase {
  const char *what;
  usize capacity;
  std::vector<Event> inner;
  // Written with write before the formatted write; what it sends is not
  // part of the case.
  std::string prefill;
  // A function rather than a string, because write_fmt takes its format as a template argument.
  std::function<io::Result<Unit>(FmtWriter &)> format;
  std::vector<std::string> inner_writes;
  std::string buffered_after;
};

const std::string LONG_LINES = "0123456789\nABCDEFGHIJ"; // longer than 8

// In the nested flush case "pre" and "<" are buffered when the nested "x\n" arrives, so "pre<x\n"
// leaves at once. The outer text then adds ">a\nb", of which ">a\n" leaves and "b" waits.
const FmtLineCase FMT_LINE_CASES[] = {
    {"all the lines of the text go out in one write, the rest waits",
     1024,
     {},
     "",
     [](FmtWriter &w) { return io::write_fmt<"{}\n{}\nrest">(w, 1, 2); },
     {"1\n2\n"},
     "rest"},
    {"the buffered prefix leaves together with the new lines",
     1024,
     {},
     "ab",
     [](FmtWriter &w) { return io::write_fmt<"c{}\nd">(w, 1); },
     {"abc1\n"},
     "d"},
    {"a buffer ending in a newline is flushed before text without one",
     1024,
     {{.max = 3}},
     "ab\ncd\n",
     [](FmtWriter &w) { return io::write_fmt<"x{}">(w, 1); },
     {"cd\n"},
     "x1"},
    {"a text longer than the buffer goes through write_all",
     8,
     {},
     "",
     [](FmtWriter &w) {
       // The text is 21 bytes for a buffer of 8. Its line of 11 bytes is sent directly, and so is
       // the tail of 10, which could not be held either.
       return io::write_fmt<"{}">(
           w, velk::Str(LONG_LINES.data(), LONG_LINES.size()));
     },
     {"0123456789\n", "ABCDEFGHIJ"},
     ""},
    {"without a buffer every piece goes straight to the inner writer",
     0,
     {},
     "",
     [](FmtWriter &w) { return io::write_fmt<"a{}\n">(w, 1); },
     {"a", "1", "\n"},
     ""},
    // The nested write empties the buffer, so the line the outer text
    // completes afterwards lies below where the buffer stood before it.
    {"a line completed after a nested write that flushed goes out",
     1024,
     {},
     "pre",
     [](FmtWriter &w) {
       return io::write_fmt<"{}a\nb">(
           w, WritesWhenFormatted{
                  [&w] { EXPECT_TRUE(w.write_all(bytes_of("x\n")).is_ok()); }});
     },
     {"pre<x\n", ">a\n"},
     "b"},
    {"a nested write without a newline keeps the outer lines in order",
     1024,
     {},
     "pre",
     [](FmtWriter &w) {
       // The line "a\n" is already complete when the nested "x" arrives, so it must leave ahead of
       // it, and "<x>b" must remain in that order.
       return io::write_fmt<"a\n{}b">(
           w, WritesWhenFormatted{
                  [&w] { EXPECT_TRUE(w.write_all(bytes_of("x")).is_ok()); }});
     },
     {"prea\n"},
     "<x>b"},
};

TEST(LineWriter, FormattedWritesApplyTheLineRulesToTheWholeText) {
  for (const FmtLineCase &c : FMT_LINE_CASES) {
    SCOPED_TRACE(c.what);
    CallLog log;
    FmtWriter w(c.capacity, Writer(log, c.inner));
    if (!c.prefill.empty()) {
      ASSERT_TRUE(w.write(bytes_of(c.prefill)).is_ok());
      // Clears the log in place; the writer keeps recording into the same object. Script events
      // spent by the prefill stay spent: "ab\ncd\n" uses up its limit of 3 here and leaves "cd\n"
      // buffered.
      log = CallLog{};
    }
    ASSERT_TRUE(c.format(w).is_ok());
    EXPECT_EQ(log.writes, c.inner_writes);
    EXPECT_EQ(to_string(w.buffer()), c.buffered_after);
  }
}

TEST(LineWriter, AFailedFlushOfAFormattedLineKeepsItBuffered) {
  CallLog log;
  FmtWriter w(16, Writer(log, {{.os_error = EIO}}));
  auto r = io::write_fmt<"ab{}\n">(w, 1);
  ASSERT_TRUE(r.is_err());
  EXPECT_EQ(r.error_ref().raw_os_error(), io_test::os_code(EIO));
  // The formatted text was taken in full despite the error, so a flush is enough to deliver it and
  // formatting it again would repeat the line.
  EXPECT_EQ(to_string(w.buffer()), "ab1\n");
  ASSERT_TRUE(w.flush().is_ok());
  EXPECT_EQ(log.all(), "ab1\n");
}

} // namespace
