// io::Error: construction, kinds, ownership of custom records, sources and
// the text form of each representation.
#include "alloc/src/borrow.h"
#include "alloc/src/ffi/c_str.h"
#include "alloc/src/fmt.h"
#include "std/src/io/error.h"
#include "std/src/io/error/const_errors.h"
#include "std/src/sys/pal/posix/os.h"

#include "tests/std/io/render.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// While set, the text the C library's POSIX strerror_r gives for every
// number, in place of its own: a translation, or bytes that are not UTF-8.
static const char *replaced_error_text = nullptr;

// A definition in the test program is found before the C library's when the dynamic linker
// resolves this symbol, so library calls to the POSIX variant arrive here. The GNU strerror_r is a
// separate symbol and is not redirected, which is why libc_text can serve as an independent
// reference.
extern "C" int __xpg_strerror_r(int code, char *buf, size_t len) {
  if (replaced_error_text != nullptr) {
    // snprintf writes at most len bytes including the terminator, so a replacement that is too
    // long is cut, not written past the buffer.
    std::snprintf(buf, len, "%s", replaced_error_text);
    return 0;
  }
  using Fn = int (*)(int, char *, size_t);
  // RTLD_NEXT looks only in the objects after this one; an ordinary lookup could find this very
  // function and recurse without end. The static keeps the result, so the lookup runs once.
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "__xpg_strerror_r"));
  return real(code, buf, len);
}

namespace {

using velk::std::io::Error;
using velk::std::io::ErrorKind;
using velk::std::io::error::SimpleMessage;

// An error object that counts how often a live value is dropped; moved-from
// values are not counted.
struct Tracked {
  // Borrowed counter that must outlive each object holding it. Null marks a moved-from value.
  int *drops;
  const char *text;
  Tracked(int *d, const char *t) : drops(d), text(t) {}
  // Declaring a move constructor removes the implicit copy, so code that tried to copy the object
  // inside an Error would not compile.
  Tracked(Tracked &&o) noexcept : drops(o.drops), text(o.text) {
    // Hands the duty to count over to the new object. Without this, one logical value would be
    // counted once for each move.
    o.drops = nullptr;
  }
  ~Tracked() {
    if (drops != nullptr)
      ++*drops;
  }
};

// An error object without state.
struct Stateless {};

// An error object that wraps another and names it as its source.
struct Wrapper {
  // Held by value, so destroying the Wrapper destroys this too and its counter shows when the
  // whole object went away.
  Tracked inner;
};

} // namespace

template <> struct velk::core::fmt::Display<Tracked> {
  static Result fmt(const Tracked &t, Formatter &f) {
    // pad applies the width, fill and precision of the formatter it is given, which lets the tests
    // see whether the caller's options reach the object.
    return f.pad(velk::Str(t.text));
  }
};
template <> struct velk::core::fmt::Display<Stateless> {
  static Result fmt(const Stateless &, Formatter &f) { return f.pad("none"); }
};
template <> struct velk::core::fmt::Display<Wrapper> {
  static Result fmt(const Wrapper &, Formatter &f) {
    // write_str ignores width and precision, unlike the pad used by the two objects above.
    return f.write_str("outer");
  }
};
template <> struct velk::std::io::error::ErrorSource<Wrapper> {
  // The source is the member inside w, so it may be used only while the Wrapper, and the Error
  // that owns it, are alive.
  static Option<ErrorRef> source(const Wrapper &w) {
    return Some(ErrorRef::to(w.inner));
  }
};

namespace {

// The C library's own text for `code`, from the GNU strerror_r.
std::string libc_text(int code) {
  char buf[256];
  // The GNU variant may return a pointer to a static string and leave buf untouched, so the
  // returned pointer is used and not buf. The std::string copies the text before buf goes out of
  // scope.
  return std::string(strerror_r(code, buf, sizeof(buf)));
}

// Renders through the type-erased reference, as a caller walking a chain of sources would, without
// knowing the concrete type.
std::string displayed(const velk::std::io::error::ErrorRef &r) {
  io_test::StringSink sink;
  velk::core::fmt::Formatter f(velk::core::fmt::Write::from(sink));
  EXPECT_TRUE(r.display(f).is_ok());
  return sink.out;
}

// Namespace scope gives the record static lifetime. An Error made from it refers to this object by
// address, so a record with a shorter life would not do.
constexpr SimpleMessage PORT_ERROR = {"invalid port value",
                                      ErrorKind::InvalidInput};
// A record whose text names another kind than the one it carries.
constexpr SimpleMessage MISLEADING = {"entity not found", ErrorKind::TimedOut};

TEST(Error, KindOfEachRepresentation) {
  EXPECT_EQ(Error::from_raw_os_error(2).kind(), ErrorKind::NotFound);
  EXPECT_EQ(Error::from_raw_os_error(7).kind(), ErrorKind::ArgumentListTooLong);
  EXPECT_EQ(Error::from_raw_os_error(0).kind(), ErrorKind::Uncategorized);
  EXPECT_EQ(Error::from_raw_os_error(-1).kind(), ErrorKind::Uncategorized);
  // 123 comes right after the mapped 122 and has no kind of its own.
  EXPECT_EQ(Error::from_raw_os_error(123).kind(), ErrorKind::Uncategorized);
  EXPECT_EQ(Error(ErrorKind::TimedOut).kind(), ErrorKind::TimedOut);
  // Stored kinds are never derived from the text.
  EXPECT_EQ(Error::from_static_message(MISLEADING).kind(), ErrorKind::TimedOut);
  // The text is exactly the description of PermissionDenied, yet the kind given to the constructor
  // wins.
  EXPECT_EQ(Error(ErrorKind::Other, "permission denied").kind(),
            ErrorKind::Other);
  int drops = 0;
  // The Error is a temporary that dies at the end of this statement, so its object has already
  // been dropped once when the next line runs. The Tracked argument was moved from and adds
  // nothing.
  EXPECT_EQ(Error(ErrorKind::BrokenPipe, Tracked(&drops, "x")).kind(),
            ErrorKind::BrokenPipe);
  EXPECT_EQ(drops, 1);
}

TEST(Error, RawOsErrorOnlyForOsErrors) {
  EXPECT_EQ(Error::from_raw_os_error(13).raw_os_error(), io_test::os_code(13));
  // The lowest int has to come back unchanged, which shows that no bit of the number is lost in
  // the stored form.
  EXPECT_EQ(Error::from_raw_os_error(INT_MIN).raw_os_error(),
            io_test::os_code(INT_MIN));
  // Number 13 decodes to PermissionDenied, but the reverse does not hold: an error built from the
  // kind has no number to report.
  EXPECT_TRUE(Error(ErrorKind::PermissionDenied).raw_os_error().is_none());
  EXPECT_TRUE(Error::from_static_message(PORT_ERROR).raw_os_error().is_none());
  EXPECT_TRUE(Error(ErrorKind::Other, "13").raw_os_error().is_none());
}

TEST(Error, LastOsErrorReadsErrno) {
  for (int code : {EACCES, EINTR, 0, 4000}) {
    // Nothing may come between this assignment and last_os_error, since other library calls are
    // free to change errno. Zero and the unassigned 4000 must be taken over as they are, too.
    errno = code;
    Error e = Error::last_os_error();
    EXPECT_EQ(e.raw_os_error(), io_test::os_code(code));
  }
}

TEST(Error, IsInterruptedForEintrAndTheInterruptedKind) {
  EXPECT_TRUE(Error::from_raw_os_error(EINTR).is_interrupted());
  EXPECT_TRUE(Error(ErrorKind::Interrupted).is_interrupted());
  EXPECT_FALSE(Error::from_raw_os_error(EAGAIN).is_interrupted());
  // The text says interrupted but the kind is Other, and the kind decides.
  EXPECT_FALSE(Error(ErrorKind::Other, "interrupted").is_interrupted());
}

// One record passes through five holders: a, b, r, moved and c. The counter has to stay at 0 along
// the way and reach 1 only when the scope ends.
TEST(Error, CustomObjectIsDroppedExactlyOnce) {
  int drops = 0;
  {
    Error a(ErrorKind::Other, Tracked(&drops, "a"));
    EXPECT_EQ(drops, 0);
    Error b(static_cast<Error &&>(a)); // a is left without a record
    velk::std::io::Result<velk::Unit> r = velk::Err(static_cast<Error &&>(b));
    velk::std::io::Result<velk::Unit> moved(
        static_cast<velk::std::io::Result<velk::Unit> &&>(r));
    // A moved-from failed result still fails, with a bare error that owns
    // no record.
    ASSERT_TRUE(r.is_err());
    // Reading r after it was moved from is deliberate, as this state is part of what is tested.
    EXPECT_EQ(r.error_ref().kind(), ErrorKind::Uncategorized);
    // take_error moves the error out but leaves the result in its failed state, so moved can still
    // be queried below.
    Error c = std::move(moved).take_error();
    ASSERT_TRUE(moved.is_err());
    EXPECT_EQ(moved.error_ref().kind(), ErrorKind::Uncategorized);
    EXPECT_EQ(drops, 0);
    EXPECT_EQ(c.kind(), ErrorKind::Other);
  }
  // All five holders have been destroyed by now. A count of 2 would mean that a moved-from one
  // still owned the record, a count of 0 that nobody freed it.
  EXPECT_EQ(drops, 1);
}

TEST(Error, MoveAssignmentDropsTheOverwrittenRecordOnce) {
  int first = 0, second = 0;
  {
    Error e(ErrorKind::Other, Tracked(&first, "first"));
    Error f(ErrorKind::Other, Tracked(&second, "second"));
    e = static_cast<Error &&>(f);
    // The old record has to go during the assignment itself. An implementation that merely swapped
    // the two errors would still show 0 here and drop it only when f dies.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(io_test::display(e), "second");
    e = Error::from_raw_os_error(2); // a word without a record
    EXPECT_EQ(second, 1);
  }
  // Leaving the scope must not drop either record again: e holds only an OS number and f was moved
  // from.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

// Always fails, with an object that reports to the caller's counter, so the counter must outlive
// the returned result.
velk::std::io::Result<velk::Unit> fail_with(int *drops) {
  return velk::Err(Error(ErrorKind::WriteZero, Tracked(drops, "deep")));
}

velk::std::io::Result<velk::Unit> propagate(int *drops) {
  // The macro returns from propagate with the error, so the Ok below is not reached for this
  // input.
  VELK_TRY(fail_with(drops));
  return velk::Ok();
}

TEST(Error, PropagatesThroughTryWithoutCopies) {
  int drops = 0;
  {
    velk::std::io::Result<velk::Unit> r = propagate(&drops);
    ASSERT_TRUE(r.is_err());
    EXPECT_EQ(r.error_ref().kind(), ErrorKind::WriteZero);
    // Still 0 after two returns and the early exit: the object reached r by moves, and no
    // intermediate holder dropped a live one.
    EXPECT_EQ(drops, 0);
  }
  EXPECT_EQ(drops, 1);
}

TEST(Error, SourceAndCauseComeFromTheCustomObject) {
  int drops = 0;
  {
    // Only the type behind this error has an ErrorSource specialization that names a source. The
    // references taken below point into e, hence the inner scope that keeps them from being used
    // after it.
    Error e(ErrorKind::Other, Wrapper{Tracked(&drops, "inner")});
    velk::Option<velk::std::io::error::ErrorRef> s = e.source();
    ASSERT_TRUE(s.is_some());
    EXPECT_EQ(displayed(*s), "inner");
    velk::Option<velk::std::io::error::ErrorRef> c = e.cause();
    ASSERT_TRUE(c.is_some());
    EXPECT_EQ(displayed(*c), "inner");
    // The inner error has no source of its own.
    EXPECT_TRUE(s->source().is_none());
  }
  EXPECT_EQ(drops, 1);

  // The remaining forms have no source to offer: a text, an OS number, a bare kind and a constant
  // message.
  EXPECT_TRUE(Error(ErrorKind::Other, "text").source().is_none());
  EXPECT_TRUE(Error::from_raw_os_error(2).source().is_none());
  EXPECT_TRUE(Error::from_raw_os_error(2).cause().is_none());
  EXPECT_TRUE(Error(ErrorKind::NotFound).source().is_none());
  EXPECT_TRUE(Error::from_static_message(PORT_ERROR).cause().is_none());
}

// Uses std::string and not a plain pointer because one of the texts is put together at run time.
struct LossyTextCase {
  std::string text;
  std::string expected;
};

TEST(ErrorDisplay, OsErrorIsTheLibraryTextAndTheNumber) {
  // Mapped and unmapped numbers, zero and negative ones. INT_MIN is the hard case for printing,
  // since its magnitude does not fit in an int.
  const int codes[] = {1, 2, 4, 9, 13, 22, 110, 122, 123, 4096, 0, -1, INT_MIN};
  for (int code : codes) {
    SCOPED_TRACE(code);
    std::string expected =
        libc_text(code) + " (os error " + std::to_string(code) + ")";
    Error e = Error::from_raw_os_error(code);
    EXPECT_EQ(io_test::display(e), expected);
    // A nested rendering with fresh options: the outer width is ignored.
    EXPECT_EQ(io_test::display(e, io_test::with_width(200)), expected);
  }
}

// Texts the C library may give in other locales: ASCII ones are taken as
// they are, others are checked, and invalid bytes anywhere in the buffer,
// up to its last one, become U+FFFD.
TEST(ErrorDisplay, OsErrorTextOutsideAsciiIsCheckedWherever) {
  // With one more byte this makes 127, which together with the terminator fills a buffer of 128
  // exactly.
  const std::string longest(126, 'x');
  // In "eight by" followed by FF the invalid byte sits at index 8, just past the first eight
  // bytes, where a check that handles eight at a time starts its next step. E2 82 is the start of
  // a three-byte sequence and gives one U+FFFD, not two.
  const LossyTextCase cases[] = {
      {"Datei oder Verzeichnis nicht gefunden",
       "Datei oder Verzeichnis nicht gefunden"},
      {"Op\xC3\xA9ration non permise", "Op\xC3\xA9ration non permise"},
      {"\xD0\x9D\xD0\xB5\xD1\x82", "\xD0\x9D\xD0\xB5\xD1\x82"},
      {"\xFF", "\xEF\xBF\xBD"},
      {"eight by\xFFtes", "eight by\xEF\xBF\xBDtes"},
      {"cut \xE2\x82", "cut \xEF\xBF\xBD"},
      {longest + "\xFF", longest + "\xEF\xBF\xBD"},
  };
  for (const LossyTextCase &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    // The replacement is switched on only for the one rendering and off again before the check, so
    // neither the following rows nor later tests see it. The pointer borrows from c.text, which
    // lives through the loop body.
    replaced_error_text = c.text.c_str();
    std::string shown = io_test::display(Error::from_raw_os_error(2));
    replaced_error_text = nullptr;
    EXPECT_EQ(shown, c.expected + " (os error 2)");
  }
}

// The calls a nested rendering of "{} (os error {})" makes: the text, the
// piece, the sign as a character, the digits, the closing piece.
TEST(ErrorDisplay, OsErrorWritesTheCallsOfANestedRendering) {
  // Stores each call as one entry with a prefix, "s:" for a string and "c:" for a character, so
  // the comparison covers how the output is split and not just the joined text.
  struct Recorder {
    std::vector<std::string> calls;
    velk::core::fmt::Result write_str(velk::Str s) {
      // The length is passed along because a Str need not end in a NUL.
      calls.push_back("s:" + std::string(s.as_ptr(), s.len()));
      return velk::Ok();
    }
    velk::core::fmt::Result write_char(velk::Char c) {
      // The cast keeps only one byte, which is enough for the ASCII sign expected here.
      calls.push_back("c:" + std::string(1, static_cast<char>(c.to_u32())));
      return velk::Ok();
    }
  };
  for (int code : {2, -7}) {
    SCOPED_TRACE(code);
    Recorder sink;
    // With width 90 applied, extra padding calls would turn up in the recorded list.
    velk::core::fmt::Formatter f(velk::core::fmt::Write::from(sink),
                                 io_test::with_width(90));
    ASSERT_TRUE(
        velk::core::fmt::Display<Error>::fmt(Error::from_raw_os_error(code), f)
            .is_ok());
    std::vector<std::string> expected = {"s:" + libc_text(code),
                                         "s: (os error "};
    if (code < 0)
      expected.push_back("c:-");
    // For -7 the full list is the text, " (os error ", the character "-", "7" and ")". INT_MIN
    // must not be added to the codes above, because negating it overflows.
    expected.push_back("s:" + std::to_string(code < 0 ? -code : code));
    expected.push_back("s:)");
    EXPECT_EQ(sink.calls, expected);
  }
}

TEST(ErrorDisplay, ConstantMessageHonoursTheFormatterOptions) {
  Error e = Error::from_static_message(PORT_ERROR);
  EXPECT_EQ(io_test::display(e), "invalid port value");
  // The message has 18 characters, so width 22 adds four spaces, on the right by default.
  EXPECT_EQ(io_test::display(e, io_test::with_width(22)),
            "invalid port value    ");
  velk::core::fmt::FormattingOptions o = io_test::with_width(10);
  // Precision is applied before width: seven characters leave "invalid", and right alignment to 10
  // then puts three spaces in front.
  o.set_precision(velk::Some(velk::u16{7}));
  o.align(velk::Some(velk::core::fmt::Alignment::Right));
  EXPECT_EQ(io_test::display(e, o), "   invalid");
}

TEST(ErrorDisplay, CustomErrorUsesTheObjectWithTheSameFormatter) {
  Error text(ErrorKind::Other, "invalid argument");
  EXPECT_EQ(io_test::display(text), "invalid argument");
  velk::core::fmt::FormattingOptions o = io_test::with_width(20);
  // 16 characters in a width of 20 leave four fill characters, two on each side.
  o.fill(U'*').align(velk::Some(velk::core::fmt::Alignment::Center));
  EXPECT_EQ(io_test::display(text, o), "**invalid argument**");

  int drops = 0;
  Error obj(ErrorKind::Other, Tracked(&drops, "tracked"));
  EXPECT_EQ(io_test::display(obj, io_test::with_width(9)), "tracked  ");

  Error owned(ErrorKind::InvalidData,
              velk::String::from("h\xC3\xA9llo, from a String"));
  EXPECT_EQ(io_test::display(owned), "h\xC3\xA9llo, from a String");

  Error stateless(ErrorKind::InvalidInput, Stateless{});
  EXPECT_EQ(io_test::display(stateless, io_test::with_width(6)), "none  ");
  EXPECT_EQ(stateless.kind(), ErrorKind::InvalidInput);
}

// Unlike a constant or custom message, a bare kind ignores the caller's width: 19 characters stay
// 19 although 30 are asked for.
TEST(ErrorDisplay, BareKindIsItsDescriptionWithFreshOptions) {
  EXPECT_EQ(io_test::display(Error(ErrorKind::TimedOut)), "timed out");
  EXPECT_EQ(io_test::display(Error(ErrorKind::Uncategorized),
                             io_test::with_width(30)),
            "uncategorized error");
}

// Copies the text out by pointer and length, so the result stays valid after the temporary String
// passed in is gone.
std::string text(const velk::String &s) {
  return std::string(s.as_str().as_ptr(), s.len());
}

TEST(ErrorDisplay, ThroughFormatStrings) {
  EXPECT_EQ(text(velk::format<"open failed: {}">(Error::from_raw_os_error(2))),
            "open failed: " + libc_text(2) + " (os error 2)");
  // Width 20 against 18 characters gives two spaces on the left.
  EXPECT_EQ(
      text(velk::format<"[{:>20}]">(Error::from_static_message(PORT_ERROR))),
      "[  invalid port value]");
  // Five fill characters cannot be split evenly around "abc", so the odd one goes to the right:
  // two before and three after.
  EXPECT_EQ(text(velk::format<"[{:-^8}]">(Error(ErrorKind::Other, "abc"))),
            "[--abc---]");
  EXPECT_EQ(text(velk::format<"[{:>12}]">(Error(ErrorKind::TimedOut))),
            "[timed out]");
  EXPECT_EQ(
      text(velk::format<"{} / {:?}">(ErrorKind::NotFound, ErrorKind::NotFound)),
      "entity not found / NotFound");
}

TEST(ErrorDisplay, FailsOnlyWhenTheSinkFails) {
  // Declared before the array so that it outlives the Tracked object that points to it; the count
  // itself is not checked in this test.
  int drops = 0;
  Error errors[] = {Error::from_raw_os_error(2), Error(ErrorKind::NotFound),
                    Error::from_static_message(PORT_ERROR),
                    Error(ErrorKind::Other, "text"),
                    Error(ErrorKind::Other, Tracked(&drops, "t"))};
  for (const Error &e : errors) {
    // A fresh sink for each error, so that its call counter covers one rendering only.
    velk_test::FailingSink sink(0);
    velk::core::fmt::Formatter f(velk::core::fmt::Write::from(sink));
    EXPECT_TRUE(velk::core::fmt::Display<Error>::fmt(e, f).is_err());
    EXPECT_EQ(sink.calls, 1u); // the first refusal ends the rendering
  }
}

struct ConstCase {
  // Kept as a pointer because the test compares the address as well as the contents.
  const SimpleMessage *record;
  const char *message;
  ErrorKind kind;
};

namespace ce = velk::std::io::error::const_errors;

// The texts are repeated here in full, so a change to a message or kind in the constants must be
// made in this table too. A new record is tested only once it has a row.
const ConstCase CONST_CASES[] = {
    {&ce::FAILED_TO_CREATE_WHOLE_TREE, "failed to create whole tree",
     ErrorKind::Uncategorized},
    {&ce::INVALID_UTF8, "stream did not contain valid UTF-8",
     ErrorKind::InvalidData},
    {&ce::READ_EXACT_EOF, "failed to fill whole buffer",
     ErrorKind::UnexpectedEof},
    {&ce::WRITE_ALL_EOF, "failed to write whole buffer", ErrorKind::WriteZero},
    {&ce::READ_BUFFER_ALLOC_FAILED, "failed to allocate read buffer",
     ErrorKind::OutOfMemory},
    {&ce::BUFFERED_WRITE_ZERO, "failed to write the buffered data",
     ErrorKind::WriteZero},
    {&ce::NOT_UNIX_SOCKET,
     "file descriptor did not correspond to a Unix socket",
     ErrorKind::InvalidInput},
    {&ce::UNIX_PATH_INTERIOR_NUL, "paths must not contain interior null bytes",
     ErrorKind::InvalidInput},
    {&ce::UNIX_PATH_TOO_LONG, "path must be shorter than SUN_LEN",
     ErrorKind::InvalidInput},
    {&ce::CREATION_TIME_UNAVAILABLE_FOR_FILESYSTEM,
     "creation time is not available for the filesystem",
     ErrorKind::Unsupported},
    {&ce::CREATION_TIME_UNAVAILABLE_ON_PLATFORM,
     "creation time is not available on this platform currently",
     ErrorKind::Unsupported},
    {&ce::COPY_SOURCE_NOT_FILE,
     "the source path is neither a regular file nor a symlink to a regular "
     "file",
     ErrorKind::InvalidInput},
    {&ce::INVALID_ARGUMENT, "invalid argument", ErrorKind::InvalidInput},
    {&ce::ZERO_TIMEOUT, "cannot set a 0 duration timeout",
     ErrorKind::InvalidInput},
    {&ce::NO_ERROR_AFTER_POLLHUP, "no error set after POLLHUP",
     ErrorKind::Uncategorized},
    {&ce::CONNECT_TIMED_OUT, "connection timed out", ErrorKind::TimedOut},
    {&ce::NO_PROC_SELF_EXE, "no /proc/self/exe available. Is /proc mounted?",
     ErrorKind::Uncategorized},
    {&ce::INVALID_TIMESTAMP, "invalid timestamp", ErrorKind::InvalidData},
    {&ce::PATH_INTERIOR_NUL, "file name contained an unexpected NUL byte",
     ErrorKind::InvalidInput},
    {&ce::UNKNOWN_THREAD_COUNT,
     "the number of hardware threads is not known for the target platform",
     ErrorKind::NotFound},
    {&ce::INVALID_STACK_SIZE, "invalid stack size", ErrorKind::InvalidInput},
    {&ce::NO_PIDFD, "no pidfd was created.", ErrorKind::Uncategorized},
    {&ce::SPAWN_INTERIOR_NUL, "nul byte found in provided data",
     ErrorKind::InvalidInput},
    {&ce::INVALID_PORT, "invalid port value", ErrorKind::InvalidInput},
    {&ce::INVALID_SOCKET_ADDRESS, "invalid socket address",
     ErrorKind::InvalidInput},
    {&ce::CSTRING_INTERIOR_NUL, "data provided contains a nul byte",
     ErrorKind::InvalidInput},
};

TEST(ConstErrors, EachRecordCarriesItsMessageAndKind) {
  for (const ConstCase &c : CONST_CASES) {
    SCOPED_TRACE(c.message);
    Error e = Error::from_static_message(*c.record);
    EXPECT_EQ(e.kind(), c.kind);
    EXPECT_EQ(io_test::display(e), c.message);
    // Fatal, because simple_message may be read only when the tag says that this form is stored.
    ASSERT_EQ(
        e.data().tag,
        velk::std::io::error::repr_bitpacked::ErrorData::Tag::SimpleMessage);
    // Same address, not just equal text: the error refers to the static record and makes no copy.
    EXPECT_EQ(e.data().simple_message, c.record);
  }
}

TEST(ErrorString, MatchesTheCLibraryText) {
  // Includes unassigned numbers. For those glibc's POSIX function reports EINVAL but still fills
  // in an "Unknown error" text, and that text has to be kept.
  for (int code : {1, 2, 11, 95, 122, 123, 200, 0, -1, -4095, INT_MAX}) {
    SCOPED_TRACE(code);
    velk::String s = velk::std::sys::pal::posix::os::error_string(code);
    EXPECT_EQ(std::string(s.as_str().as_ptr(), s.len()), libc_text(code));
  }
}

// Both strings end at the first NUL, because their lengths are found with strlen, so an input with
// a NUL inside cannot be expressed in this table.
struct LossyCase {
  const char *input;
  const char *expected; // U+FFFD is EF BF BD
};

// Some literals are split after a hex escape because the escape takes in as many hex digits as
// follow: "\xFF" directly followed by b would be read as one longer escape. In the last row E2 82
// is cut short by "a" and becomes one U+FFFD, while the complete E2 82 AC after it is kept.
const LossyCase LOSSY_CASES[] = {
    {"", ""},
    {"plain ascii", "plain ascii"},
    {"h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
     "h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
    {"a\xFF"
     "b",
     "a\xEF\xBF\xBD"
     "b"},
    // A truncated sequence is one replacement, not one per byte.
    {"\xF0\x9F\x98", "\xEF\xBF\xBD"},
    {"x\xE2\x82", "x\xEF\xBF\xBD"},
    // An encoded surrogate: the lead's second byte is out of range, so each
    // byte is replaced on its own.
    {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    // Overlong forms and leads that never start a sequence.
    {"\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"\xE0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"\xF5\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    // Above U+10FFFF.
    {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    // A lone continuation byte, and a sequence cut short by ASCII.
    {"\x80"
     "a",
     "\xEF\xBF\xBD"
     "a"},
    {"\xE2\x82"
     "a\xE2\x82\xAC",
     "\xEF\xBF\xBD"
     "a\xE2\x82\xAC"},
};

// The text is taken as it is exactly when the lossy conversion would leave
// it unchanged.
TEST(ErrorString, InvalidUtf8BecomesReplacementCharacters) {
  for (const LossyCase &c : LOSSY_CASES) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
    const velk::Slice<const velk::u8> bytes(
        reinterpret_cast<const velk::u8 *>(c.input), std::strlen(c.input));
    velk::CowStr s = velk::String::from_utf8_lossy(bytes);
    EXPECT_EQ(std::string(s.as_str().as_ptr(), s.as_str().len()), c.expected);
    // Borrowed exactly when input and expected text are equal, so valid input, the empty string
    // included, must not be copied, and repaired input must be owned.
    EXPECT_EQ(s.is_borrowed(), std::string(c.input) == std::string(c.expected));
  }
}

TEST(ErrorString, BytesAreTheCLibraryText) {
  namespace os = velk::std::sys::pal::posix::os;
  for (int code : {2, 22, 123, -1}) {
    SCOPED_TRACE(code);
    // Supplied by the caller because the returned slice may point into it; it has to stay alive
    // until the comparison below is done.
    os::ErrorTextBuffer buf;
    velk::Slice<const velk::u8> bytes = os::error_bytes(code, buf);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes.as_ptr()),
                          bytes.len()),
              libc_text(code));
  }
}

} // namespace

namespace {

// The rejected bytes go with the NUL error (the sanitizer build's leak
// check sees a block left behind).
TEST(Error, NulErrorBecomesTheConstant) {
  // The explicit length 3 keeps the NUL and the b inside the Str; measured as a C string the
  // literal would end after "a" and there would be no error to convert.
  Error e = Error::from_nul_error(
      velk::CString::new_(velk::Str("a\0b", 3)).take_error());
  EXPECT_EQ(e.kind(), ErrorKind::InvalidInput);
  EXPECT_EQ(io_test::display(e), "data provided contains a nul byte");
  ASSERT_EQ(
      e.data().tag,
      velk::std::io::error::repr_bitpacked::ErrorData::Tag::SimpleMessage);
  // The conversion must yield the shared constant itself. Its text alone would also match a
  // separately built error with the same words.
  EXPECT_EQ(e.data().simple_message,
            &velk::std::io::error::const_errors::CSTRING_INTERIOR_NUL);
}

} // namespace
