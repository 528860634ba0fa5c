// Writes into a buffered writer made while a formatted write into the same
// writer is under way (a value whose Display writes into the stream it is
// printed to): the inner writer must receive the bytes in call order
// whichever path the nested call takes, and a panic in the nested call must
// leave the writer usable.
#include "std/src/io/buffered/bufwriter.h"
#include "std/src/io/buffered/linewriter.h"

#include "core/src/panicking.h"
#include "tests/support/catch_panic.h"
#include "tests/support/io_script.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Writes "<", runs `nested`, writes ">".
struct Around {
  std::function<void()> nested;
};

template <> struct velk::core::fmt::Display<Around> {
  static velk::core::fmt::Result fmt(const Around &a,
                                     velk::core::fmt::Formatter &f) {
    velk::core::fmt::Result r = f.write_str("<");
    if (r.is_err())
      return r;
    a.nested();
    return f.write_str(">");
  }
};

namespace {

using namespace io_script;
using io::BufWriter;
using io::IoSlice;
using io::LineWriter;

enum class Nested {
  Write,
  WriteAll,
  WriteLong,
  WriteAllLong,
  WriteVectored,
  Flush,
  FlushBuf,
  ReadBuffer,
  WriteFmt,
  WriteFmtLong,
  WriteFmtAroundWrite,
  WriteThenPanic,
  WriteFmtThenPanic,
};

const std::string LONG = "0123456789ABCDEFGHIJ"; // longer than the buffer

// The outer formatted write puts "ab<" before the nested call and
// ">cd   42|\n" after it, into a writer of capacity 8, so that the text after
// the nested call overflows the buffer again.
constexpr usize CAPACITY = 8;
const std::string BEFORE = "ab<";
const std::string AFTER = ">cd   42|\n";
// What the test writes after a panic, to see that the writer still works.
const std::string AFTER_PANIC = "!";

struct NestedCase {
  const char *what;
  Nested op;
  std::vector<Event> script;
  // The bytes the nested call adds, in order.
  std::string nested_bytes;
  // What the inner writer holds right after the nested call, or nullptr
  // where that depends on how the pieces split.
  const char *delivered_by_then;
  bool panics;
};

const NestedCase NESTED_CASES[] = {
    {"write that fits", Nested::Write, {}, "xy", "", false},
    {"write_all that fits", Nested::WriteAll, {}, "xy", "", false},
    {"write longer than the buffer",
     Nested::WriteLong,
     {},
     LONG,
     "ab<0123456789ABCDEFGHIJ",
     false},
    {"write_all longer than the buffer",
     Nested::WriteAllLong,
     {},
     LONG,
     "ab<0123456789ABCDEFGHIJ",
     false},
    {"vectored write", Nested::WriteVectored, {}, "xyz", "", false},
    {"flush", Nested::Flush, {}, "", "ab<", false},
    {"flush_buf", Nested::FlushBuf, {}, "", "ab<", false},
    {"the buffer observed", Nested::ReadBuffer, {}, "", "", false},
    {"formatted write", Nested::WriteFmt, {}, "[7]", "", false},
    {"formatted write that overflows",
     Nested::WriteFmtLong,
     {},
     "[           7]",
     nullptr,
     false},
    {"formatted write with a write nested in it",
     Nested::WriteFmtAroundWrite,
     {},
     "[<xy>]",
     "ab<[<xy>",
     false},
    {"a panic after a write", Nested::WriteThenPanic, {}, "xy", "", true},
    {"a panic inside a nested formatted write",
     Nested::WriteFmtThenPanic,
     {},
     "[<xy",
     "",
     true},
    {"the inner writer panics in a nested flush",
     Nested::Flush,
     {{.panic = true}},
     "",
     "",
     true},
};

template <class W> void write_then_panic(W &w) {
  EXPECT_EQ(w.write_all(bytes_of("xy")).is_ok(), true);
  velk::core::panicking::panic("nested call panicked");
}

template <class W> void run_nested(const NestedCase &c, W &w) {
  switch (c.op) {
  case Nested::Write:
    EXPECT_EQ(w.write(bytes_of("xy")).value_ref(), 2u);
    return;
  case Nested::WriteAll:
    EXPECT_EQ(w.write_all(bytes_of("xy")).is_ok(), true);
    return;
  case Nested::WriteLong:
    EXPECT_EQ(w.write(bytes_of(LONG)).value_ref(), LONG.size());
    return;
  case Nested::WriteAllLong:
    EXPECT_EQ(w.write_all(bytes_of(LONG)).is_ok(), true);
    return;
  case Nested::WriteVectored: {
    const std::string xyz = "xyz";
    const IoSlice views[] = {IoSlice(), IoSlice(bytes_of(xyz))};
    EXPECT_EQ(w.write_vectored(Slice<const IoSlice>(views, 2)).value_ref(), 3u);
    return;
  }
  case Nested::Flush:
    EXPECT_EQ(w.flush().is_ok(), true);
    return;
  case Nested::FlushBuf:
    EXPECT_EQ(w.flush_buf().is_ok(), true);
    return;
  case Nested::ReadBuffer:
    EXPECT_EQ(to_string(w.buffer()), BEFORE);
    return;
  case Nested::WriteFmt:
    EXPECT_EQ(io::write_fmt<"[{}]">(w, 7).is_ok(), true);
    return;
  case Nested::WriteFmtLong:
    EXPECT_EQ(io::write_fmt<"[{:>12}]">(w, 7).is_ok(), true);
    return;
  case Nested::WriteFmtAroundWrite:
    EXPECT_EQ(io::write_fmt<"[{}]">(
                  w, Around{[&w] {
                    EXPECT_EQ(w.write_all(bytes_of("xy")).is_ok(), true);
                  }})
                  .is_ok(),
              true);
    return;
  case Nested::WriteThenPanic:
    write_then_panic(w);
    return;
  case Nested::WriteFmtThenPanic:
    (void)io::write_fmt<"[{}]">(w, Around{[&w] { write_then_panic(w); }});
    return;
  }
}

template <class W> void expect_call_order(const NestedCase &c) {
  SCOPED_TRACE(c.what);
  CallLog log;
  W w(CAPACITY, Writer(log, c.script));
  std::optional<std::string> seen;
  std::optional<velk_test::CaughtPanic> panic = velk_test::catch_panic([&] {
    io::Result<Unit> r = io::write_fmt<"ab{}cd{:>5}|\n">(w, Around{[&] {
                                                           run_nested(c, w);
                                                           seen = log.all();
                                                         }},
                                                         42);
    EXPECT_EQ(r.is_ok(), true);
  });
  ASSERT_EQ(panic.has_value(), c.panics);
  if (c.delivered_by_then != nullptr && !c.panics) {
    EXPECT_EQ(seen, std::string(c.delivered_by_then));
  }
  std::string expected = BEFORE + c.nested_bytes;
  if (c.panics) {
    // The writer goes on from what was written before the panic.
    EXPECT_EQ(w.write_all(bytes_of(AFTER_PANIC)).is_ok(), true);
    expected += AFTER_PANIC;
  } else {
    expected += AFTER;
  }
  EXPECT_EQ(w.flush().is_ok(), true);
  EXPECT_EQ(log.all(), expected);
  EXPECT_EQ(to_string(w.buffer()), "");
}

TEST(NestedWrite, BufWriterDeliversNestedWritesInCallOrder) {
  for (const NestedCase &c : NESTED_CASES)
    expect_call_order<BufWriter<Writer>>(c);
}

TEST(NestedWrite, LineWriterDeliversNestedWritesInCallOrder) {
  for (const NestedCase &c : NESTED_CASES)
    expect_call_order<LineWriter<Writer>>(c);
}

} // namespace
