// The debug forms of the buffered streams and of WriterPanicked.
#include "std/src/io/buffered/debug.h"

#include "tests/support/fmt_render.h"
#include "tests/support/io_script.h"

#include <gtest/gtest.h>

namespace {

using namespace io_script;
using velk_test::render;

// A stream with a debug form of its own.
struct Named : io::Read<Named>, io::Write<Named> {
  // A count of zero means end of stream, and the write below accepts whatever it is given, so the
  // fill figures in the tests depend on the buffering alone.
  io::Result<usize> read(Slice<u8>) { return velk::Ok(usize{0}); }
  io::Result<usize> write(Slice<const u8> b) { return velk::Ok(b.len()); }
  io::Result<Unit> flush() { return velk::Ok(); }
};

} // namespace

// The specialisation cannot be written inside the unnamed namespace, which is why that namespace
// is closed before it and opened again after it.
template <> struct velk::core::fmt::Debug<Named> {
  static Result fmt(const Named &, Formatter &f) {
    return f.write_str("Named");
  }
};

namespace {

// The alternate flag is what {:#?} sets in a format string.
velk::core::fmt::FormattingOptions pretty() {
  velk::core::fmt::FormattingOptions o;
  o.alternate(true);
  return o;
}

TEST(BufferedDebug, NameTheStreamAndTheFill) {
  io::BufWriter<Named> w(16, Named());
  ASSERT_TRUE(w.write_all(bytes_of("abcde")).is_ok());
  EXPECT_EQ(render<velk::core::fmt::Debug>(w),
            "BufWriter { writer: Named, buffer: 5/16 }");
  EXPECT_EQ(render<velk::core::fmt::Debug>(w, pretty()),
            "BufWriter {\n    writer: Named,\n    buffer: 5/16,\n}");

  // The part up to the newline goes through to the inner writer, so only "bc" counts as buffered:
  // 2 of the default 1024.
  io::LineWriter<Named> l{Named()};
  ASSERT_TRUE(l.write_all(bytes_of("a\nbc")).is_ok());
  EXPECT_EQ(render<velk::core::fmt::Debug>(l),
            "LineWriter { writer: Named, buffer: 2/1024 }");

  io::BufReader<Named> r(32, Named());
  EXPECT_EQ(render<velk::core::fmt::Debug>(r),
            "BufReader { reader: Named, buffer: 0/32 }");
}

TEST(BufferedDebug, WriterPanickedShowsTheBufferedBytes) {
  // The second figure in the output is the vector's capacity, not its length, so it is reserved up
  // front. Moving the vector into the error keeps that allocation.
  velk::alloc::vec::Vec<u8> bytes =
      velk::alloc::vec::Vec<u8>::with_capacity(1024);
  bytes.extend_from_slice(bytes_of("hello"));
  io::WriterPanicked e(static_cast<velk::alloc::vec::Vec<u8> &&>(bytes));
  EXPECT_EQ(render<velk::core::fmt::Debug>(e),
            "WriterPanicked { buffer: 5/1024 }");
  EXPECT_EQ(render<velk::core::fmt::Debug>(e, pretty()),
            "WriterPanicked {\n    buffer: 5/1024,\n}");
}

} // namespace
