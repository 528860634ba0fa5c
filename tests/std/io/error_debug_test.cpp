// The debug form of an I/O error in each of its representations.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "alloc/src/fmt.h"
#include "std/src/io/error.h"
#include "std/src/io/error/const_errors.h"
#include "tests/support/fmt_sink.h"

namespace {

using velk::std::io::Error;
using velk::std::io::ErrorKind;
using velk_test::try_render;

// An error object with a display form only.
struct Plain {};
// An error object with a debug form of its own.
struct Coded {
  // Shown by the debug form only, so finding 7 in the output proves that form was used.
  int code;
};

} // namespace

template <> struct velk::core::fmt::Display<Plain> {
  static Result fmt(const Plain &, Formatter &f) {
    return f.write_str("plain text");
  }
};
// Differs on purpose from the debug form below: if the error printed its object through Display,
// the test would see "c" and not "Coded(7)".
template <> struct velk::core::fmt::Display<Coded> {
  static Result fmt(const Coded &, Formatter &f) { return f.write_str("c"); }
};
template <> struct velk::core::fmt::Debug<Coded> {
  static Result fmt(const Coded &c, Formatter &f) {
    return f.debug_tuple_field1_finish("Coded", c.code);
  }
};

namespace {

TEST(IoErrorDebug, ShowsEachRepresentation) {
  // The wording belongs to the C library, so the expected text is fetched at run time and not
  // spelled out here.
  std::string enoent = std::strerror(ENOENT);
  struct DebugCase {
    const char *name;
    Error error;
    std::string compact;
  };
  // The representation decides the outer name: Error, Custom, Os or Kind. A text object is quoted
  // and escaped, so a "b" gains backslashes before its inner quotes, while Plain, which has no
  // debug form, appears as its bare display text without quotes.
  DebugCase cases[] = {
      {"constant",
       Error::from_static_message(
           velk::std::io::error::const_errors::READ_EXACT_EOF),
       "Error { kind: UnexpectedEof, message: \"failed to fill whole "
       "buffer\" }"},
      {"custom text", Error(ErrorKind::Other, velk::Str("a \"b\"")),
       "Custom { kind: Other, error: \"a \\\"b\\\"\" }"},
      {"custom with a debug form", Error(ErrorKind::InvalidData, Coded{7}),
       "Custom { kind: InvalidData, error: Coded(7) }"},
      {"custom with a display form only", Error(ErrorKind::Other, Plain{}),
       "Custom { kind: Other, error: plain text }"},
      {"os", Error::from_raw_os_error(ENOENT),
       "Os { code: 2, kind: NotFound, message: \"" + enoent + "\" }"},
      {"bare kind", Error(ErrorKind::TimedOut), "Kind(TimedOut)"},
  };
  for (const DebugCase &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(try_render<"{:?}">(c.error), c.compact);
  }
  // The alternate form puts each field on its own line, indented by four spaces and followed by a
  // comma. It is checked for a form with named fields and, below, for one with a single unnamed
  // field.
  EXPECT_EQ(try_render<"{:#?}">(Error::from_raw_os_error(ENOENT)),
            "Os {\n    code: 2,\n    kind: NotFound,\n    message: \"" +
                enoent + "\",\n}");
  EXPECT_EQ(try_render<"{:#?}">(Error(ErrorKind::TimedOut)),
            "Kind(\n    TimedOut,\n)");
}

} // namespace
