// The buffered writer: when writes are copied, flushed or passed through,
// what flush_buf keeps after short writes, errors and panics, and the drop
// rules, and formatted writes.
#include "std/src/io/buffered/bufwriter.h"

#include "std/src/io/error/const_errors.h"
#include "tests/std/io/render.h"
#include "tests/support/catch_panic.h"
#include "tests/support/io_script.h"

#include <gtest/gtest.h>

// Its Display reports an error without touching the formatter, so the failure cannot have come
// from the stream underneath. The last test of the formatted writes depends on that.
struct FailsToFormat {};

template <> struct velk::core::fmt::Display<FailsToFormat> {
  static velk::core::fmt::Result fmt(const FailsToFormat &,
                                     velk::core::fmt::Formatter &) {
    return velk::core::fmt::Result(velk::Err(velk::core::fmt::Error{}));
  }
};

struct Sample {
  int id;
  double ratio;
};

// Going through debug_struct lets one implementation serve both the compact and the pretty form,
// each of which sends many small pieces to the writer.
template <> struct velk::core::fmt::Debug<Sample> {
  static velk::core::fmt::Result fmt(const Sample &v,
                                     velk::core::fmt::Formatter &f) {
    return f.debug_struct("Sample")
        .field("id", v.id)
        .field("ratio", v.ratio)
        .finish();
  }
};

namespace {

using namespace io_script;
using io::BufWriter;
using io::IoSlice;

// One write of `len` bytes into a writer of capacity 8 that holds
// `prefill` bytes: what reaches the inner writer and what stays buffered.
struct WriteCase {
  const char *what;
  usize prefill;
  usize len;
  std::vector<usize> inner_writes; // lengths of the inner calls, in order
  usize buffered_after;
};

// With 2 of 8 bytes held the spare capacity is 6, and the rows step across both limits. Length 6
// fills the buffer to the brim without a flush, 7 forces a flush but is still below the capacity
// and gets buffered, and 8 reaches the capacity and bypasses.
const WriteCase WRITE_CASES[] = {
    {"shorter than the spare capacity: a copy", 2, 5, {}, 7},
    {"exactly the spare capacity: still fits, no flush", 2, 6, {}, 8},
    {"longer than the spare capacity: flush, then buffer", 2, 7, {2}, 7},
    {"as long as the buffer: flush, then bypass", 2, 8, {2, 8}, 0},
    {"longer than the buffer, empty buffer: bypass", 0, 20, {20}, 0},
    {"empty write into a full buffer: nothing moves", 8, 0, {}, 8},
};

TEST(BufWriter, WritesAreCopiedFlushedOrPassedThrough) {
  for (bool whole : {false, true}) {
    for (const WriteCase &c : WRITE_CASES) {
      SCOPED_TRACE(std::string(c.what) + (whole ? " (write_all)" : " (write)"));
      // The log is declared before the writer, and so outlives it, because the writer's destructor
      // may still deliver bytes into it.
      CallLog log;
      BufWriter<Writer> w(8, Writer(log));
      std::string pre(c.prefill, 'p');
      // write_to_buf only copies into the buffer and makes no inner call, so the prefill leaves no
      // entry in the log.
      ASSERT_TRUE(w.write_to_buf(bytes_of(pre)) == c.prefill);
      std::string data(c.len, 'd');
      if (whole) {
        ASSERT_TRUE(w.write_all(bytes_of(data)).is_ok());
      } else {
        auto n = w.write(bytes_of(data));
        ASSERT_TRUE(n.is_ok());
        EXPECT_EQ(n.value_ref(), c.len);
      }
      // The lengths are taken before the flush below, which would add an entry of its own.
      std::vector<usize> lens;
      for (const std::string &s : log.writes)
        lens.push_back(s.size());
      EXPECT_EQ(lens, c.inner_writes);
      EXPECT_EQ(w.buffer().len(), c.buffered_after);
      // Flushing the remainder makes the log complete. The prefill is all 'p' and the data all
      // 'd', so a wrong order, a loss or a duplicate would change the joined text.
      ASSERT_TRUE(w.flush().is_ok());
      EXPECT_EQ(log.all(), pre + data);
    }
  }
}

// An interrupted call is logged as an empty entry. The ten bytes leave as 3, then nothing, then 4,
// and the last 3 go in a call the script no longer limits.
TEST(BufWriter, FlushBufContinuesAfterShortWritesAndRetriesInterrupted) {
  CallLog log;
  BufWriter<Writer> w(
      16, Writer(log, {{.max = 3}, {.os_error = EINTR}, {.max = 4}}));
  ASSERT_TRUE(w.write_all(bytes_of("0123456789")).is_ok());
  ASSERT_TRUE(w.flush_buf().is_ok());
  EXPECT_EQ(log.writes, (std::vector<std::string>{"012", "", "3456", "789"}));
  EXPECT_TRUE(w.buffer().is_empty());
}

TEST(BufWriter, AFailedFlushKeepsExactlyTheUntakenBytes) {
  CallLog log;
  BufWriter<Writer> w(16, Writer(log, {{.max = 4}, {.os_error = EIO}}));
  ASSERT_TRUE(w.write_all(bytes_of("0123456789")).is_ok());
  // The first inner call takes "0123" and the second fails. The four bytes already taken must
  // leave the buffer even though the flush returns an error, otherwise the retry would send them
  // twice.
  auto r = w.flush_buf();
  ASSERT_TRUE(r.is_err());
  EXPECT_EQ(r.error_ref().raw_os_error(), io_test::os_code(EIO));
  EXPECT_EQ(to_string(w.buffer()), "456789");
  // The retry sends the rest once: no byte twice, none lost.
  ASSERT_TRUE(w.flush_buf().is_ok());
  EXPECT_EQ(log.all(), "0123456789");
}

// An inner write that accepts nothing without an error is turned into WriteZero, because repeating
// it could loop forever. The inner flush is not called either, as the flush count of 0 shows.
TEST(BufWriter, AWriteOfZeroFailsTheFlushAndKeepsTheBytes) {
  CallLog log;
  BufWriter<Writer> w(16, Writer(log, {{.max = 0}}));
  ASSERT_TRUE(w.write_all(bytes_of("abc")).is_ok());
  auto r = w.flush();
  ASSERT_TRUE(r.is_err());
  EXPECT_EQ(r.error_ref().kind(), io::ErrorKind::WriteZero);
  EXPECT_EQ(io_test::display(r.error_ref()),
            "failed to write the buffered data");
  EXPECT_EQ(to_string(w.buffer()), "abc");
  EXPECT_EQ(log.flushes, 0u);
}

TEST(BufWriter, AWriteThatNeedsAFailedFlushTakesNothing) {
  CallLog log;
  BufWriter<Writer> w(4, Writer(log, {{.os_error = ENOSPC}}));
  ASSERT_TRUE(w.write_all(bytes_of("ab")).is_ok());
  // Four bytes do not fit in the spare 2, so the held "ab" has to be flushed first. When that
  // fails, none of "cdef" is buffered, and the caller can offer all four bytes again without a
  // duplicate.
  auto r = w.write(bytes_of("cdef"));
  ASSERT_TRUE(r.is_err());
  EXPECT_EQ(r.error_ref().raw_os_error(), io_test::os_code(ENOSPC));
  EXPECT_EQ(to_string(w.buffer()), "ab");
}

TEST(BufWriter, FlushReachesTheInnerFlushOnlyAfterTheBytes) {
  CallLog log;
  BufWriter<Writer> w(16, Writer(log));
  ASSERT_TRUE(w.write_all(bytes_of("xy")).is_ok());
  ASSERT_TRUE(w.flush().is_ok());
  EXPECT_EQ(log.writes, (std::vector<std::string>{"xy"}));
  EXPECT_EQ(log.flushes, 1u);
}

// Each writer lives in an inner scope so that its destructor has run before the log is examined.
// In the second half the single empty entry stands for the one refused attempt.
TEST(BufWriter, DropDeliversTheBufferAndIgnoresErrors) {
  CallLog delivered;
  {
    BufWriter<Writer> w(16, Writer(delivered));
    ASSERT_TRUE(w.write_all(bytes_of("kept")).is_ok());
    EXPECT_TRUE(delivered.writes.empty());
  }
  EXPECT_EQ(delivered.writes, (std::vector<std::string>{"kept"}));

  CallLog refused;
  {
    BufWriter<Writer> w(16, Writer(refused, {{.os_error = EIO}}));
    ASSERT_TRUE(w.write_all(bytes_of("lost")).is_ok());
  } // the error is dropped: no panic, no retry
  EXPECT_EQ(refused.writes, (std::vector<std::string>{""}));
}

TEST(BufWriter, APanickingInnerWriterIsNotWrittenAgain) {
  CallLog log;
  // The optional lets the test choose when the writer is destroyed, which has to be after the
  // panic has been caught.
  std::optional<BufWriter<Writer>> w;
  w.emplace(8, Writer(log, {{.panic = true}}));
  ASSERT_TRUE(w->write_all(bytes_of("abc")).is_ok());
  EXPECT_EQ(velk_test::panic_message([&] { (void)w->flush_buf(); }),
            "inner writer panicked");
  EXPECT_TRUE(w->is_panicked());

  // After a panic the bytes come back as an error that owns them. The text is still "abc", but the
  // inner writer may have taken part of it before it panicked, so the caller has to decide what to
  // do with it.
  auto parts = static_cast<BufWriter<Writer> &&>(*w).into_parts();
  ASSERT_TRUE(parts.buffer.is_err());
  io::WriterPanicked e =
      static_cast<decltype(parts.buffer) &&>(parts.buffer).take_error();
  EXPECT_EQ(to_string(e.buffer().as_slice()), "abc");
  EXPECT_EQ(io_test::display(e), "BufWriter inner writer panicked, what data "
                                 "remains unwritten is not known");
  // The script panics only once, so a second attempt would succeed and leave an entry. An empty
  // log therefore proves that neither into_parts nor the destructor wrote again.
  w.reset();
  EXPECT_TRUE(log.writes.empty());
}

// Here the writer is destroyed whole, without into_parts, so the destructor itself has to notice
// the earlier panic and leave the buffer alone.
TEST(BufWriter, DropAfterAPanicSkipsTheFlush) {
  CallLog log;
  std::optional<BufWriter<Writer>> w;
  w.emplace(8, Writer(log, {{.panic = true}}));
  ASSERT_TRUE(w->write_all(bytes_of("abc")).is_ok());
  (void)velk_test::panic_message([&] { (void)w->flush(); });
  w.reset();
  EXPECT_TRUE(log.writes.empty());
}

TEST(BufWriter, IntoPartsHandsBackTheBytesUnflushed) {
  CallLog log;
  BufWriter<Writer> w(8, Writer(log));
  ASSERT_TRUE(w.write_all(bytes_of("abc")).is_ok());
  // into_parts does not flush: the three bytes are returned in the success value, and delivering
  // them becomes the caller's task.
  auto parts = static_cast<BufWriter<Writer> &&>(w).into_parts();
  ASSERT_TRUE(parts.buffer.is_ok());
  EXPECT_EQ(to_string(parts.buffer.value_ref().as_slice()), "abc");
  EXPECT_TRUE(log.writes.empty());
}

// Vectored writes of views of the given lengths into a writer of capacity
// 8 holding `prefill` bytes.
struct VectoredCase {
  const char *what;
  bool inner_vectored;
  usize prefill;
  std::vector<usize> views;
  // This can be less than the sum of the views, since a vectored write may stop early; the caller
  // continues from the count.
  usize returned;
  std::vector<std::string> inner_writes;
  usize buffered_after;
};

// The total length decides for a vectored inner writer: 3 + 5 + 1 = 9 reaches the capacity of 8,
// so "pppp" is flushed and the views go out in one call. Otherwise the views are taken singly:
// from {0, 3, 4, 2} the empty one is skipped, 3 + 4 = 7 are buffered, and the last 2 would make 9,
// so the call returns 7.
const VectoredCase VECTORED_CASES[] = {
    {"all fit: buffered", true, 0, {2, 3}, 5, {}, 5},
    {"overflowing the spare capacity: flush, then buffer",
     true,
     4,
     {2, 3},
     5,
     {"pppp"},
     5},
    {"reaching the capacity: flush, then one vectored call",
     true,
     4,
     {3, 5, 1},
     9,
     {"pppp", "aaabbbbbc"},
     0},
    {"not vectored: the first view as a write, then views that fit",
     false,
     0,
     {0, 3, 4, 2},
     7,
     {},
     7},
    {"not vectored: a large first view bypasses",
     false,
     1,
     {9, 1},
     9,
     {"p", "aaaaaaaaa"},
     0},
    {"not vectored: only empty views", false, 0, {0, 0}, 0, {}, 0},
};

TEST(BufWriter, VectoredWritesBufferFlushOrPassThrough) {
  for (const VectoredCase &c : VECTORED_CASES) {
    SCOPED_TRACE(c.what);
    CallLog log;
    BufWriter<Writer> w(8, Writer(log, {}, c.inner_vectored));
    std::string pre(c.prefill, 'p');
    (void)w.write_to_buf(bytes_of(pre));
    std::vector<std::string> data;
    // The views point into the strings of `data`, so they are built only once that vector is
    // complete. Growing it later could move the strings and leave the views dangling.
    std::vector<IoSlice> views;
    for (usize i = 0; i < c.views.size(); ++i)
      data.emplace_back(c.views[i], static_cast<char>('a' + i));
    for (const std::string &d : data)
      views.emplace_back(bytes_of(d));
    auto n = w.write_vectored(Slice<const IoSlice>(views.data(), views.size()));
    ASSERT_TRUE(n.is_ok());
    EXPECT_EQ(n.value_ref(), c.returned);
    // A vectored call of the inner writer gathers across the views.
    EXPECT_EQ(log.writes, c.inner_writes);
    EXPECT_EQ(w.buffer().len(), c.buffered_after);
  }
}

// Formatted writes append each piece that fits straight into the buffer.
// Whatever the pieces and the inner writer do, the outcome must be the one
// of the generic formatted write over the same writer's write_all: the same
// result and error, the same inner calls, the same bytes left buffered.
struct Outcome {
  bool ok;
  std::string error;
  std::vector<std::string> writes;
  std::string buffered;
};

// Runs one formatted write on a fresh log and writer, starting with "pp" in the buffer so that the
// first flush does not fall on a piece boundary by chance.
template <velk::core::fmt::FormatString S, class... A>
Outcome write_fmt_outcome(bool generic, usize capacity,
                          const std::vector<Event> &script, const A &...args) {
  CallLog log;
  BufWriter<Writer> w(capacity, Writer(log, script));
  (void)w.write_to_buf(bytes_of("pp"));
  io::Result<Unit> r =
      generic ? io::default_write_fmt(io::DynWrite::from(w),
                                      velk::core::fmt::format_args<S>(args...))
              : io::write_fmt<S>(w, args...);
  // The state is copied before into_parts takes the buffer away. Dismantling the writer afterwards
  // keeps the leftover bytes from being flushed when it is dropped.
  Outcome o{r.is_ok(), r.is_ok() ? "" : io_test::display(r.error_ref()),
            log.writes, to_string(w.buffer())};
  (void)static_cast<BufWriter<Writer> &&>(w).into_parts();
  return o;
}

// Both paths get the same script but separate logs. The fast outcome is returned so that a test
// can also compare it with fixed values; agreement alone would not notice a mistake common to
// both.
template <velk::core::fmt::FormatString S, class... A>
Outcome expect_same_as_generic(usize capacity, const std::vector<Event> &script,
                               const A &...args) {
  const Outcome fast = write_fmt_outcome<S>(false, capacity, script, args...);
  const Outcome slow = write_fmt_outcome<S>(true, capacity, script, args...);
  EXPECT_EQ(fast.ok, slow.ok);
  EXPECT_EQ(fast.error, slow.error);
  EXPECT_EQ(fast.writes, slow.writes);
  EXPECT_EQ(fast.buffered, slow.buffered);
  return fast;
}

TEST(BufWriter, FormattedWritesMatchTheGenericPath) {
  const std::vector<Event> takes_all;
  {
    SCOPED_TRACE("every piece fits");
    Outcome o = expect_same_as_generic<"line {} of {}: {}\n">(64, takes_all, 7,
                                                              1000, "text");
    EXPECT_EQ(o.writes, std::vector<std::string>{});
    EXPECT_EQ(o.buffered, "ppline 7 of 1000: text\n");
  }
  {
    SCOPED_TRACE("pieces overflow a small buffer mid-line");
    // "pp", "line " and "7" fill the 8 bytes exactly, so " of " triggers the first flush. " of "
    // and "1000" again make 8, ": " triggers the second, and the last 7 bytes stay.
    Outcome o = expect_same_as_generic<"line {} of {}: {}\n">(8, takes_all, 7,
                                                              1000, "text");
    EXPECT_EQ(o.writes, (std::vector<std::string>{"ppline 7", " of 1000"}));
    EXPECT_EQ(o.buffered, ": text\n");
  }
  {
    SCOPED_TRACE("a piece as long as the buffer bypasses it");
    Outcome o = expect_same_as_generic<"<{}>">(8, takes_all, "0123456789");
    EXPECT_EQ(o.writes, (std::vector<std::string>{"pp<", "0123456789"}));
    EXPECT_EQ(o.buffered, ">");
  }
  {
    SCOPED_TRACE("padding overflows the buffer");
    // Ten stars, "42" and "|" follow the two held bytes, 15 in all. Six stars complete the first 8
    // bytes, which are flushed once, and the other 7 bytes stay buffered.
    Outcome o = expect_same_as_generic<"{:*>12}|">(8, takes_all, 42);
    EXPECT_EQ(o.ok, true);
    EXPECT_EQ(o.writes.size(), 1u);
    EXPECT_EQ(o.writes[0] + o.buffered, "pp**********42|");
  }
  {
    SCOPED_TRACE("interrupted flushes are retried");
    // "abc" does not fit beside "pp", so a flush starts: interrupted, then one byte, then the
    // other. "abc" and "-" then fill the 4 bytes, and "de" pushes them out.
    Outcome o = expect_same_as_generic<"{}-{}">(
        4, {{.os_error = EINTR}, {.max = 1}}, "abc", "de");
    EXPECT_EQ(o.ok, true);
    EXPECT_EQ(o.writes, (std::vector<std::string>{"", "p", "p", "abc-"}));
    EXPECT_EQ(o.buffered, "de");
  }
}

// Fill characters, a float's parts and the pieces of a pretty debug form
// are copied into the buffer where they fit; where they do not, the inner
// writer must see the flushes and bypasses of one write_all per fill
// character and per part, at every buffer size around the lengths involved.
TEST(BufWriter, FormattedPaddingFloatsAndDebugFormsMatchTheGenericPath) {
  const std::vector<Event> takes_all;
  const std::vector<Event> short_writes = {{.max = 3}, {.max = 5}, {.max = 2}};
  // The small sizes surround the widths of the fill characters: in UTF-8 the accented letter takes
  // 2 bytes and the emoji 4. At capacities 3 and 4 an emoji is at least as long as the buffer and
  // bypasses it, while at 7 it can be buffered.
  for (usize capacity : {usize{1}, usize{3}, usize{4}, usize{7}, usize{12},
                         usize{25}, usize{64}}) {
    for (const std::vector<Event> *script : {&takes_all, &short_writes}) {
      SCOPED_TRACE(testing::Message() << "capacity " << capacity);
      (void)expect_same_as_generic<"[{:*^9}][{:\u00e9>6}][{:\U0001F600<4}]">(
          capacity, *script, "ab", 42, true);
      (void)expect_same_as_generic<"{:>12.3}|{:<10e}|{:+09.2}|{}">(
          capacity, *script, 3.14159, 1234.5, -2.5, 1e21);
      (void)expect_same_as_generic<"{:?}\n{:#?}\n">(
          capacity, *script, Sample{3, 0.5}, Sample{-1, 1e-9});
    }
  }
}

TEST(BufWriter, AFormattedWriteReturnsTheInnerWritersErrorMidLine) {
  struct ErrorCase {
    const char *what;
    std::vector<Event> script;
    std::string error;
    std::vector<std::string> writes;
    std::string buffered;
  };
  // In both cases the buffer holds "ppline 7" when " of " needs room. The first script takes 5 of
  // those 8 bytes before it fails, leaving "e 7"; the second takes none, so all 8 remain.
  const ErrorCase cases[] = {
      {"the inner writer fails after a short write",
       {{.max = 5}, {.os_error = EIO}},
       io_test::display(io::Error::from_raw_os_error(EIO)),
       {"pplin", ""},
       "e 7"},
      {"the inner writer takes nothing",
       {{.max = 0}},
       "failed to write the buffered data",
       {""},
       "ppline 7"},
  };
  for (const ErrorCase &c : cases) {
    SCOPED_TRACE(c.what);
    Outcome o = expect_same_as_generic<"line {} of {}: {}\n">(8, c.script, 7,
                                                              1000, "text");
    EXPECT_EQ(o.ok, false);
    EXPECT_EQ(o.error, c.error);
    EXPECT_EQ(o.writes, c.writes);
    // The formatting stopped at the failed piece: nothing after it buffered.
    EXPECT_EQ(o.buffered, c.buffered);
  }
  // The inner writer has no error to report here, so the formatting error has no I/O cause that
  // could be returned. The call panics and blames the formatting implementation.
  EXPECT_EQ(velk_test::panic_message([] {
              CallLog log;
              BufWriter<Writer> w(8, Writer(log));
              (void)io::write_fmt<"a{}">(w, FailsToFormat{});
            }),
            "a formatting trait implementation returned an error when the "
            "underlying stream did not");
}

} // namespace
